/* The ANSI code page of the running system as a charset name ("CP936"). */
#ifndef PAIKE_LOCALCHARSET_H
#define PAIKE_LOCALCHARSET_H
#ifdef __cplusplus
extern "C" {
#endif
const char* locale_charset(void);
#ifdef __cplusplus
}
#endif
#endif
