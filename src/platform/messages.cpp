/*
 * Formats a message once into the shared buffer, echoes it if configured and draws it on the
 * screen; log lines go straight to their file.
 */
#include "platform/messages.h"

#include "common/config.h"
#include "platform/text.h"

#include <cstdarg>

void SysPrintf(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(__sysmsg, sizeof __sysmsg, format, arguments);
    va_end(arguments);

    if (Config.echoMessages)
        std::fputs(__sysmsg, stdout);
    // Passing through %s keeps a percent sign in the finished text from being read again.
    gp2x_printf(nullptr, 0, 100, "%s", __sysmsg);
}

void SysMessage(const char*, ...) {}

void __Log(const char* format, ...) {
    if (!emuLog)
        return;
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(emuLog, format, arguments);
    va_end(arguments);
}
