// The process services of the web page launcher. Windows builds use the real ones;
// elsewhere these stand-ins keep the Win32 names and contracts:
//
// ExpandEnvironmentStringsA replaces each %NAME% whose NAME is set in the environment by
// its value (names compare with case, as the environment does here) and leaves every other
// '%' as it stands. It returns the characters the result needs with its terminator, which
// is more than size when the result did not fit (then nothing past size is written), and
// 0 for a null source.
//
// CreateProcessA splits the command line by the Windows rules (the program name up to the
// first blank outside double quotes, quotes removed; the arguments by the C runtime's rules
// for quotes and backslashes; see command_line.h) and starts the program with posix_spawnp,
// so a name without a slash is looked for in PATH and no shell ever sees the line. It does
// not wait for the program; the program is started by a short-lived intermediate process,
// so it never remains as a zombie of the caller and the caller's SIGCHLD handling is left
// alone. Without bInheritHandles the program gets only standard input, output and error
// (with glibc 2.34 or later, which can close the caller's other descriptors in the child).
// The new process starts with no blocked signals and default signal actions. Only a null
// environment and a null current directory are supported (the caller's own); anything
// else is ERROR_INVALID_PARAMETER. The PROCESS_INFORMATION carries the program's process
// id and no handles.
//
// GetLastError gives, per thread, the error of the last failed stand-in call. A start
// that failed maps the system's error to the Windows code: no such file 2, a path through
// a non-folder 3, access denied 5, out of memory 8, not an executable 193, a name too long
// 206, anything else 31.
//
// CloseHandle accepts the (absent) handles of a PROCESS_INFORMATION and succeeds.
#pragma once

#include "platform/win32_types.h"

#if !defined(_WIN32)

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size);

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);

DWORD GetLastError();

BOOL CloseHandle(HANDLE handle);

#endif
