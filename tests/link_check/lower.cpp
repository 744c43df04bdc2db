// Gives 1, or with CALL_UP defined needs upper() at link time while upper() needs lower().
int upper();
int lower() {
#ifdef CALL_UP
  return upper() - 1;
#else
  return 1;
#endif
}
