#pragma once

// The one symbol the host uses from the `app` library.

#if defined(_WIN32)
#  if defined(CORVELA_APP_BUILDING)
#    define CORVELA_APP_EXPORT __declspec(dllexport)
#  else
#    define CORVELA_APP_EXPORT __declspec(dllimport)
#  endif
#else
#  define CORVELA_APP_EXPORT __attribute__((visibility("default")))
#endif

class QMainWindow;

// Starts the application inside the host's window. Returns at once; start-up goes on
// in the event loop. The command-line arguments are accepted and ignored.
extern "C" CORVELA_APP_EXPORT void corvela_app_entry(QMainWindow *window, int argc,
                                                     const char *const *argv);
