/* The installer support library's exports, for the installer that loads BrixFindFile.dll on
 * Windows or libBrixFindFile.so on Linux. Texts are NUL-terminated UTF-16, results 32-bit integers
 * with errors in Win32 numbering, and a window is the system's window handle on Windows, a
 * GtkWindow* on Linux, or null. The calls use the C calling convention and belong on one thread
 * of the installer.
 *
 * A path or key name holding an unpaired surrogate names nothing: the call refuses it with
 * ERROR_INVALID_NAME (123), as its result allows. On Linux, where file names are bytes, each byte
 * of a name that is not UTF-8 is reported as the unit U+DC00 + byte, and taken back so. */
#ifndef ORVYN_INSTALLSUPPORT_BRIX_FIND_FILE_H
#define ORVYN_INSTALLSUPPORT_BRIX_FIND_FILE_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "installsupport/boxwindow/box_owner.h"

#ifdef __cplusplus
extern "C" {
#endif

/* -1 while the boot-common mutex exists, else -2 while the game-common mutex exists, else 0. */
int32_t CheckZenithMutex(void);
/* 0 when the folder's volume has megabytes x 1,000,000 bytes free, -1 when not, else the Win32
 * error of the query. A missing last folder named "Kestrel" is measured at its parent. */
int32_t CheckTargetSpace_MB(const char16_t* path, int32_t megabytes);
/* Make the installer's mutexes and keep them until the process ends; 0. */
int32_t CreateInstallerMutex(void);
int32_t CreateInstaller_Inst_Mutex(void);
int32_t CreateInstaller_Uninst_Mutex(void);
/* 0 when the installer's single-instance mutex was made here and is held, -4 when it existed. */
int32_t CreateZenithMutex(void);
/* Creates HKLM\SOFTWARE\Kestrel\<name> in the registry (on Linux its file-backed store): 1, or -1
 * on failure. */
int32_t CreateBrixRegistry(const char16_t* name);
/* Gives up the mutex CreateZenithMutex holds; non-zero. */
int32_t DeleteZenithMutex(void);
/* Removes the named key, and the maker key when nothing else is left in it: 1 when the maker key
 * is gone, 0 when it stays, else a negated Win32 error. */
int32_t DeleteBrixRegistry(const char16_t* name);
/* Shows the walk's first error, if any, in a box; 0. */
int32_t FindFile_Debug(void);
/* Modal message boxes: the pressed button's index + 1, or 0 (closed, or no display). Icon kinds:
 * 1 warning, 2 error, 3 information, anything else none. "(&Y)" in a button text makes Y its
 * access key. */
int32_t FindFile_DoModal_With_1Button(BrixWindow owner, const char16_t* caption,
                                      const char16_t* message, const char16_t* button1,
                                      int32_t defaultIndex, int32_t iconKind);
int32_t FindFile_DoModal_With_2Buttons(BrixWindow owner, const char16_t* caption,
                                       const char16_t* message, const char16_t* button1,
                                       const char16_t* button2, int32_t defaultIndex,
                                       int32_t iconKind);
int32_t FindFile_DoModal_With_3Buttons(BrixWindow owner, const char16_t* caption,
                                       const char16_t* message, const char16_t* button1,
                                       const char16_t* button2, const char16_t* button3,
                                       int32_t defaultIndex, int32_t iconKind);
/* Shows the window and brings it to the front: non-zero when it did. */
int32_t FindFile_ForegroundWindow(BrixWindow window);
/* The first Win32 error since FindFile_Init, 0 when none. */
int32_t FindFile_GetErrorStatus(void);
/* Starts a walk of the folder: 1, or 0 when it cannot be listed (the error is recorded). */
int32_t FindFile_Init(const char16_t* root);
/* 1 a file, 2 a finished folder (the root last, as an empty path), 0 the end; the path relative
 * to the root, starting with the system's separator, goes into out (1,024 units with the
 * terminator). */
int32_t FindFile_Next(char16_t* out);
/* 0 list only, 1 delete what is reported; other values change nothing. Returns mode. */
int32_t FindFile_SetMode(int32_t mode);
/* Stores the value; returns it. */
int32_t FindFile_SetVersion(int32_t value);
/* Entries directly in the folder, or -1 when it cannot be listed. */
int32_t GetNumberOfFileAndDir(const char16_t* path);

#ifdef __cplusplus
}
#endif

#endif
