// swapdisk: puts another "disk" into a drive of a running Wine.
//   swapdisk.exe [-l LETTER] UNIX_FOLDER
// Redefines drive LETTER (default a) as a removable drive mapped to UNIX_FOLDER, whose
// .windows-label becomes the volume label. Prints the label the drive then reports.
// Exit status: 0 done, 1 bad usage or the mount manager refused.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "mount_drive.h"

int main(int argc, char** argv) {
    char letter = 'a';
    int arg = 1;
    if (arg + 1 < argc && strcmp(argv[arg], "-l") == 0) {
        letter = argv[arg + 1][0];
        arg += 2;
    }
    if (arg + 1 != argc || argv[arg][0] != '/') {
        fprintf(stderr, "swapdisk: usage: swapdisk.exe [-l LETTER] /unix/folder\n");
        return 1;
    }
    if (!MountRemovableDrive(letter, argv[arg])) {
        fprintf(stderr, "swapdisk: the mount manager refused drive %c: (error %lu)\n", letter,
                GetLastError());
        return 1;
    }
    char root[4] = { letter, ':', '\\', 0 };
    char label[64] = "";
    if (!GetVolumeInformationA(root, label, sizeof label, 0, 0, 0, 0, 0)) label[0] = 0;
    printf("%c: %s\n", letter, label);
    return 0;
}
