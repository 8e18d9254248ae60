#pragma once
// Hands the file to the registered archiver; true when it was started.
bool HandToArchiver();
