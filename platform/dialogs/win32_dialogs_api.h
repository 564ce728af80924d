#pragma once
// Windows only: the system's API for the Windows files of this folder, in place of <windows.h>.
// The system's headers give the box styles and answers of box_styles.h, and MessageBox, as
// macros; ours carry the same values, so the macros are dropped here.
#include "platform/ui/win32_api.h"

#include <commdlg.h>

#undef MB_OK
#undef MB_OKCANCEL
#undef MB_ABORTRETRYIGNORE
#undef MB_YESNOCANCEL
#undef MB_YESNO
#undef MB_RETRYCANCEL
#undef MB_TYPEMASK
#undef MB_ICONERROR
#undef MB_ICONQUESTION
#undef MB_ICONWARNING
#undef MB_ICONINFORMATION
#undef MB_ICONMASK
#undef MB_DEFBUTTON1
#undef MB_DEFBUTTON2
#undef MB_DEFBUTTON3
#undef MB_DEFMASK
#undef MB_SETFOREGROUND
#undef MB_TOPMOST
#undef IDOK
#undef IDCANCEL
#undef IDABORT
#undef IDRETRY
#undef IDIGNORE
#undef IDYES
#undef IDNO
#undef MessageBox
