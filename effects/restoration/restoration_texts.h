#pragma once
// The restoration functions' texts: the string table's, or the built-in
// English one when the table has none; printf-style with one argument.
#include <string>

std::string RestorationText(int id, const char* builtIn);
std::string FormatRestorationText(int id, const char* builtIn, const std::string& argument);
std::string FormatRestorationText(int id, const char* builtIn, int argument);
