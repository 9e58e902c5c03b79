/* iconv over the Windows code pages; see iconv.h.
 *
 * A conversion goes through UTF-16: the input is taken whole (the callers
 * hand over complete strings), converted, and written if it fits. Errors are
 * those of iconv: EILSEQ for bytes that are not valid in the source code
 * page, E2BIG when the output does not fit (nothing is consumed then),
 * EINVAL for a conversion it does not know. */
#include "iconv.h"
#include "localcharset.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

enum { UTF16LE = -1 };

struct converter {
    int from, to; /* code pages; UTF16LE for raw UTF-16 little-endian */
};

static int same(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) return 0;
    return *a == *b;
}

/* A code page number for a charset name, 0 when unknown. */
static int codePage(const char* name) {
    static const struct {
        const char* name;
        int cp;
    } names[] = {{"UTF-8", CP_UTF8},     {"UTF8", CP_UTF8},     {"ASCII", 20127},      {"US-ASCII", 20127},
                 {"GBK", 936},           {"GB2312", 936},       {"EUC-CN", 936},       {"GB18030", 54936},
                 {"BIG5", 950},          {"SHIFT_JIS", 932},    {"EUC-KR", 949},       {"ISO-8859-1", 28591},
                 {"LATIN1", 28591},      {"UTF-16LE", UTF16LE}, {"UCS-2LE", UTF16LE}};
    size_t i;
    for (i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (same(name, names[i].name)) return names[i].cp;
    if ((name[0] == 'C' || name[0] == 'c') && (name[1] == 'P' || name[1] == 'p') && isdigit((unsigned char)name[2])) {
        char* end = NULL;
        long cp = strtol(name + 2, &end, 10);
        if (*end == '\0' && cp > 0 && cp < 65536 && (cp == 1361 || IsValidCodePage((UINT)cp))) return (int)cp;
    }
    return 0;
}

iconv_t iconv_open(const char* tocode, const char* fromcode) {
    const int to = codePage(tocode), from = codePage(fromcode);
    struct converter* c;
    if (to == 0 || from == 0) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    c = (struct converter*)malloc(sizeof *c);
    if (!c) {
        errno = ENOMEM;
        return (iconv_t)-1;
    }
    c->from = from;
    c->to = to;
    return c;
}

int iconv_close(iconv_t cd) {
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return -1;
    }
    free(cd);
    return 0;
}

size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
    const struct converter* c = (const struct converter*)cd;
    wchar_t* wide;
    int wn, n;
    if (cd == (iconv_t)-1 || !cd) {
        errno = EBADF;
        return (size_t)-1;
    }
    if (!inbuf || !*inbuf || !inbytesleft || *inbytesleft == 0) return 0; /* no shift state to reset */
    if (*inbytesleft > 0x3fffffff) {
        errno = E2BIG;
        return (size_t)-1;
    }
    /* to UTF-16 */
    if (c->from == UTF16LE) {
        if (*inbytesleft % 2) {
            errno = EINVAL;
            return (size_t)-1;
        }
        wn = (int)(*inbytesleft / 2);
        wide = (wchar_t*)malloc((size_t)wn * sizeof(wchar_t) + 1);
        if (!wide) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        memcpy(wide, *inbuf, *inbytesleft);
    } else {
        wn = MultiByteToWideChar((UINT)c->from, MB_ERR_INVALID_CHARS, *inbuf, (int)*inbytesleft, NULL, 0);
        if (wn <= 0) {
            errno = EILSEQ;
            return (size_t)-1;
        }
        wide = (wchar_t*)malloc((size_t)wn * sizeof(wchar_t));
        if (!wide) {
            errno = ENOMEM;
            return (size_t)-1;
        }
        MultiByteToWideChar((UINT)c->from, MB_ERR_INVALID_CHARS, *inbuf, (int)*inbytesleft, wide, wn);
    }
    /* from UTF-16 */
    if (c->to == UTF16LE) {
        n = wn * 2;
        if ((size_t)n > *outbytesleft) {
            free(wide);
            errno = E2BIG;
            return (size_t)-1;
        }
        memcpy(*outbuf, wide, (size_t)n);
    } else {
        BOOL lossy = FALSE;
        /* UTF-8 and GB18030 take no "default character" arguments */
        const int exact = c->to == CP_UTF8 || c->to == 54936;
        n = WideCharToMultiByte((UINT)c->to, exact ? WC_ERR_INVALID_CHARS : 0, wide, wn, NULL, 0, NULL,
                                exact ? NULL : &lossy);
        if (n <= 0 || lossy) {
            free(wide);
            errno = EILSEQ;
            return (size_t)-1;
        }
        if ((size_t)n > *outbytesleft) {
            free(wide);
            errno = E2BIG;
            return (size_t)-1;
        }
        WideCharToMultiByte((UINT)c->to, exact ? WC_ERR_INVALID_CHARS : 0, wide, wn, *outbuf, n, NULL, NULL);
    }
    free(wide);
    *inbuf += *inbytesleft;
    *inbytesleft = 0;
    *outbuf += n;
    *outbytesleft -= (size_t)n;
    return 0;
}

const char* locale_charset(void) {
    static char name[16];
    snprintf(name, sizeof name, "CP%u", GetACP());
    return name;
}
