// Folders that play the disks of a set under Wine: each is a Unix folder with a .windows-label,
// put into a drive with MountRemovableDrive.
#pragma once
#include <string>

// A fresh, empty folder below the Windows temporary folder; returns its Windows path.
std::string MakeScratchFolder(const std::string& name);
// The Unix path of a Windows path and back (Wine's own mapping); empty when there is none.
std::string UnixPathOf(const std::string& windowsPath);
std::string WindowsPathOf(const std::string& unixPath);
// Writes text as the folder's volume label; an empty text removes the label file.
void WriteVolumeLabel(const std::string& windowsFolder, const std::string& label);
// Whole-file helpers on Windows paths.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
std::string ReadWholeFile(const std::string& path);
// Copies the files directly inside folder `from` into folder `to`.
void CopyFiles(const std::string& from, const std::string& to);
// Removes a folder and everything below it.
void RemoveTree(const std::string& windowsPath);
