#include "mount_drive.h"

#include <windows.h>
#include <winioctl.h>
#include <string.h>
#include <vector>

namespace {

// Wine's request that (re)defines a drive letter as a Unix folder.
const DWORD DEFINE_UNIX_DRIVE = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
const ULONG FS_TYPE_FAT = 1;

// The request record; the Unix folder follows it as a NUL-terminated byte string.
struct UnixDriveRequest {
    ULONG size;                  // the whole request, path included
    ULONG type;                  // DRIVE_REMOVABLE
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;     // where the Unix folder starts
    USHORT deviceOffset;         // 0: no device
    USHORT labelOffset;          // 0: the label comes from the folder's .windows-label
};
static_assert(sizeof(UnixDriveRequest) == 32, "Wine's record is 32 bytes");

}  // namespace

bool MountRemovableDrive(char letter, const char* unixFolder) {
    size_t pathBytes = strlen(unixFolder) + 1;
    std::vector<char> request(sizeof(UnixDriveRequest) + pathBytes, 0);
    UnixDriveRequest* record = reinterpret_cast<UnixDriveRequest*>(request.data());
    record->size = (ULONG)request.size();
    record->type = DRIVE_REMOVABLE;
    record->fsType = FS_TYPE_FAT;
    record->letter = (WCHAR)(letter | 0x20);
    record->mountPointOffset = sizeof(UnixDriveRequest);
    memcpy(request.data() + sizeof(UnixDriveRequest), unixFolder, pathBytes);

    HANDLE manager = CreateFileA("\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, 0, OPEN_EXISTING, 0, 0);
    if (manager == INVALID_HANDLE_VALUE) return false;
    DWORD returned = 0;
    BOOL ok = DeviceIoControl(manager, DEFINE_UNIX_DRIVE, request.data(), (DWORD)request.size(),
                              0, 0, &returned, 0);
    CloseHandle(manager);
    return ok != FALSE;
}
