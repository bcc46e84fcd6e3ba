// Compiles: the same jobs done through the machine's header.
void report() { pc::print("through the machine\n"); }
long now() { return static_cast<long>(pc::timeSeconds()); }
