#include "commands/Commands.h"
int RunExport(std::span<char* const>) { return 1; }
