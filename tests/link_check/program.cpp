// Exits with 0 when upper() gives 2, which is lower()'s 1 plus 1.
int upper();
int main() { return upper() == 2 ? 0 : 1; }
