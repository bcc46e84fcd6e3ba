// Must not compile: the programs reach the console only through the machine.
void report() { printf("bypassing the machine\n"); }
