// The program of a layer's link check: it only has to link (see LinkCheck.cmake).
int main() { return 0; }
