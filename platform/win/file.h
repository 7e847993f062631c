// _wfopen of the C runtime: the UTF-16 path is opened as UTF-8. The stream is the C library's,
// used with fseek, ftell, fread and fclose as usual.
#pragma once
#include <cstdio>

// Null when the file cannot be opened or the path is not valid UTF-16.
FILE* _wfopen(const char16_t* path, const char16_t* mode);
