/*
 * Stores the GetLastError code per thread, starting at ERROR_SUCCESS.
 */
#include <windows.h>

namespace {

thread_local DWORD last_error = ERROR_SUCCESS;

}

extern "C" {

DWORD GetLastError(void)
{
    return last_error;
}

void SetLastError(DWORD error)
{
    last_error = error;
}

}
