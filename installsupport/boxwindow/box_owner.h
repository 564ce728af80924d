/* The window a box is shown over, as the installer hands it to the library: a GtkWindow on Linux,
 * the system's own window handle on Windows. */
#ifndef ORVYN_INSTALLSUPPORT_BOX_OWNER_H
#define ORVYN_INSTALLSUPPORT_BOX_OWNER_H

#ifdef _WIN32
typedef struct HWND__* BrixWindow;
#else
typedef struct _GtkWindow GtkWindow;
typedef GtkWindow* BrixWindow;
#endif

#endif
