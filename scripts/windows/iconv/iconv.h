/* iconv for MinGW, over the Windows code pages (MultiByteToWideChar and
 * WideCharToMultiByte): enough for libraries that convert whole strings
 * between the code pages Windows knows ("CP936", "UTF-8", "UTF-16LE", ...).
 * Built into the Windows toolchain only (scripts/windows/toolchain.sh). */
#ifndef PAIKE_ICONV_H
#define PAIKE_ICONV_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
typedef void* iconv_t;
iconv_t iconv_open(const char* tocode, const char* fromcode);
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
int iconv_close(iconv_t cd);
#ifdef __cplusplus
}
#endif
#endif
