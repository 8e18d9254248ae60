/*
 * Performs the stub's start-up steps once per test program, so tests can call stub code that
 * depends on them.
 */
#include "tests/win32/harness/stub_setup.h"

#include <gtest/gtest.h>

#include "archive/archive_input.h"
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "base/catalogue.h"
#include "base/resources.h"
#include "base/shared_state.h"
#include "base/wide_files.h"
#include "tests/win32/harness/recovery_call.h"

namespace winetest {

void PrepareStartupState() {
    // A set ResourceBlock means an earlier call succeeded; the ASSERT_NE at the end requires that.
    if (ResourceBlock) return;
    CompleteSignatures();
    BuildCrcTable();
    LoadWideFileCalls();
    Window = static_cast<uint8_t*>(LocalAlloc(LPTR, WINDOW_ALLOC));
    InputBuffer = static_cast<uint8_t*>(LocalAlloc(LPTR, INPUT_BUFFER_ALLOC));
    WriteBuffer = static_cast<uint8_t*>(LocalAlloc(LPTR, OUTPUT_BUFFER_SIZE));
    // OutputBuffer starts out as the same block as WriteBuffer.
    OutputBuffer = WriteBuffer;
    Caption = static_cast<char*>(LocalAlloc(LPTR, CAPTION_SIZE));
    InfoText = static_cast<char*>(LocalAlloc(LPTR, INFO_TEXT_SIZE));
    MessageBuffer = static_cast<char*>(LocalAlloc(LPTR, MESSAGE_BUFFER_SIZE));
    // Under a recovery point, a FatalError returns a nonzero code here and fails the test.
    ASSERT_EQ(CallWithRecoveryPoint([] { UnpackResources(); }), 0) << "the resource block did not unpack";
    ASSERT_NE(ResourceBlock, nullptr);
}

}  // namespace winetest
