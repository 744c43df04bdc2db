"""The study's numbers computed apart from the program, for the CLI tests:
the ways two dice make a sum and chi-square's tails with 10 degrees of freedom."""
import math


def ways(s):
    return s - 1 if s <= 7 else 13 - s


def upper_tail(x):
    y = x / 2
    return math.exp(-y) * sum(y**i / math.factorial(i) for i in range(5))


def lower_tail(x):
    # The series of the terms upper_tail leaves out: no cancellation near 0.
    y = x / 2
    return math.exp(-y) * sum(y**i / math.factorial(i) for i in range(5, 150)) if y < 40 else 1 - upper_tail(x)


def relatively_near(expected, actual):
    return abs(actual - expected) <= 1e-12 * abs(expected)
