// The system's text for an error number, one implementation per system, chosen at build
// time. Faults carry errno values on every system, so that the program's rules (a lock
// held: EWOULDBLOCK, a missing folder: ENOENT) read the same everywhere; only the text
// comes from the system. Texts end without a full stop or line end: the messages add their
// own.
#pragma once

#include <string>

std::string SystemErrorText(int errorCode);

#ifdef _WIN32
// The errno value that stands for a Windows error code (GetLastError); EIO for one without
// a counterpart.
int ErrnoFromWindowsError(unsigned long code);
// UTF-8 to UTF-16 and back (MultiByteToWideChar, WideCharToMultiByte with CP_UTF8); a
// byte sequence that is not UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(const std::string &text);
std::string Utf8FromWide(const std::wstring &text);
#endif
