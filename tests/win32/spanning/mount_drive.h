// Swapping "disks" under a running Wine: redefines a drive letter as a removable drive mapped to
// a Unix folder, the way Wine's own configuration tool does. Wine's mount manager caches a
// drive's volume label; redefining the drive makes it read the new folder's .windows-label.
#pragma once

// True when the mount manager accepted the drive; letter is 'a'..'z', unixFolder an absolute
// Unix path. Works only under Wine (the request is Wine's own).
bool MountRemovableDrive(char letter, const char* unixFolder);
