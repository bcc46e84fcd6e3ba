// Must not compile: the programs read the clock only through the machine.
long now() { return static_cast<long>(time(nullptr)); }
