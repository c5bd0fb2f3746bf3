#pragma once
#include <string>

// Rewrites every non-ASCII character of the ordinary narrow string and
// character literals in a C++ source as GBK "\x" escapes, keeping line
// numbers, behind a #line directive naming `name`.  Comments, escapes already
// written, and L/u/U/u8 literals are left as they are.  Answers false with a
// "name:line: reason" text for input it cannot rewrite faithfully.
bool GbkEscapeSource(const std::string& src, const std::string& name, std::string& out, std::string& error);
