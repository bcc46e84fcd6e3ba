// The one header through which the suite's programs reach the machine.
//
// It is included first in every source file of the programs' folders (the
// build forces it), brings in the standard headers they may use, and then
// makes the host's own console, file, time and process calls unusable, so
// that every such call goes through the virtual PC.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/sys.h"

#pragma GCC poison printf vprintf puts putchar getchar gets scanf fopen freopen fdopen tmpfile
#pragma GCC poison time clock gettimeofday clock_gettime sleep usleep nanosleep localtime gmtime
#pragma GCC poison system popen fork vfork execv execvp execl execlp posix_spawn getenv setenv
#pragma GCC poison rand srand cout cin cerr
