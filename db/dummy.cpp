// The library holds only the compiled-in scripts.
