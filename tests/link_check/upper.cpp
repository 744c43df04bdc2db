// Adds one to lower(), so a lower() of 1 makes 2.
int lower();
int upper() { return lower() + 1; }
