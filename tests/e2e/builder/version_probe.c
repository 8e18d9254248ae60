/* Reads a program's version resource the way Explorer's properties page does (GetFileVersionInfoA,
   VerQueryValueA through the translation table) and prints what it finds, one "Key=Value" a line
   (values in UTF-8), then the fixed file and product versions:
       version_probe FILE.exe
   Exit status 1 when the file has no version resource. Built by the test that runs it. */
#include <stdio.h>
#include <windows.h>

static const char* const Keys[] = {"FileDescription", "ProductName", "CompanyName",
                                   "FileVersion", "ProductVersion", "LegalCopyright"};

int main(int argc, char** argv) {
    DWORD ignored, size;
    if (argc != 2) return 2;
    size = GetFileVersionInfoSizeA(argv[1], &ignored);
    if (size == 0) {
        printf("no version resource\n");
        return 1;
    }
    void* data = HeapAlloc(GetProcessHeap(), 0, size);
    if (!data || !GetFileVersionInfoA(argv[1], 0, size, data)) return 1;
    struct { WORD language, codePage; }* translation;
    UINT length;
    if (!VerQueryValueA(data, "\\VarFileInfo\\Translation", (void**)&translation, &length) || length < 4) return 1;
    printf("Translation=%04x%04x\n", translation->language, translation->codePage);
    for (int i = 0; i < (int)(sizeof Keys / sizeof Keys[0]); i++) {
        WCHAR path[128];
        WCHAR* value;
        char utf8[512];
        swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%hs", translation->language, translation->codePage, Keys[i]);
        if (VerQueryValueW(data, path, (void**)&value, &length) && length > 0) {
            WideCharToMultiByte(CP_UTF8, 0, value, -1, utf8, sizeof utf8, NULL, NULL);
            printf("%s=%s\n", Keys[i], utf8);
        }
    }
    VS_FIXEDFILEINFO* fixed;
    if (VerQueryValueA(data, "\\", (void**)&fixed, &length) && length >= sizeof *fixed)
        printf("fixed=%u.%u.%u.%u product=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
               HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS), HIWORD(fixed->dwProductVersionMS),
               LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS));
    return 0;
}
