#!/usr/bin/env python3
"""What the README says of the rest of the project: it names every run-time
error the page's About explains, and (given the web build's folder) its list
of the page's files is the folder's.

    readme_facts_test.py README [SITE]
"""
import os
import re
import sys

results = {"passed": 0, "failed": 0}


def check(name, ok, detail=""):
    results["passed" if ok else "failed"] += 1
    print(("PASS " if ok else "FAIL ") + name + ("" if ok or not detail else ": " + detail))


def about_errors(index_html):
    """The error numbers of the About's "Error N at pgm-ctr: P" paragraph."""
    section = re.search(r"<h3><code>Error N at pgm-ctr: P</code></h3>\s*<p>(.*?)</p>", index_html, re.S)
    if not section:
        return []
    return re.findall(r"\b(\d+) (?:for|when)\b", section.group(1))


def site_files(readme):
    """The files the README says the web build leaves in build/web/site/."""
    paragraph = re.search(r"leaves the\s+page in `build/web/site/`:(.*?)nothing fetched from elsewhere", readme, re.S)
    if not paragraph:
        return set()
    names = re.findall(r"`([^`\s]+)`", paragraph.group(1))
    return {name for name in names if re.fullmatch(r"[\w.-]+\.(?:js|wasm|html|css|png|webmanifest)", name)}


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    readme_path = sys.argv[1]
    with open(readme_path, encoding="utf-8") as file:
        readme = file.read()
    with open(os.path.join(os.path.dirname(readme_path) or ".", "src", "web", "index.html"), encoding="utf-8") as file:
        errors = about_errors(file.read())
    check("the page's About explains its run-time errors", len(errors) >= 2, str(errors))
    for number in errors:
        check(f"the README names run-time error {number}, as the page's About does",
              re.search(rf"\b[Ee]rror {number}\b", readme) is not None)
    if len(sys.argv) == 3:
        site = sys.argv[2]
        listed, built = site_files(readme), set(os.listdir(site)) if os.path.isdir(site) else set()
        check("the README lists the web page's files", bool(listed))
        check(f"the README's list of {site} is the folder's", bool(built) and listed == built,
              f"not listed: {sorted(built - listed)}; listed, not built: {sorted(listed - built)}")
    print(f"{results['passed']} passed, {results['failed']} failed")
    return 0 if results["failed"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
