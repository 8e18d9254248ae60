// The resource files as the stub shows them: the stub's own UnpackResources and
// UnpackPasswordTemplate (base/resources.cpp, with the decoder in memory mode) run over the
// native stand-in of the Windows calls, and what they yield is compared with what the
// generator's readers make of messages.txt, main_dialog.txt and password_dialog.txt at test
// time. The dialog templates are read back with the tests' own template reader.
//
// This file is the decoder's file side for this test program: memory mode must never reach it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "codec/codec_hooks.h"
#include "codec/inflate.h"
#include "dialog_template_reader.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/resources.h"
#include "resources/resource_sources.h"
#include "standin.h"

unsigned Refill() {
    ADD_FAILURE() << "memory mode asked the file side for input: the stream ended early";
    return 0;
}

void FlushOutput() { ADD_FAILURE() << "memory mode handed output to the file side"; }

void* CodecAllocZeroed(uint32_t size) { return calloc(1, size); }
void CodecFree(void* block) { free(block); }
void CodecOutOfMemory() { throw std::runtime_error("not enough memory"); }

// The stub's box for a block that ran past its room; here a failure the test can see.
void HeaderCorrupt() { throw std::runtime_error("HeaderCorrupt: the resource block ran past its guard bytes"); }

// The stand-in's notices of file work and its broken checks; unpacking the resources does no
// file work.
namespace standin {
void Violation(const char* check, const std::string& detail) {
    throw std::runtime_error(std::string(check) + ": " + detail);
}
void OnFileCreated(size_t) {}
void OnFileWritten(size_t, size_t) {}
void OnFileClosed(size_t) {}
void OnArchiveSeek(int64_t, int, bool) {}
void OnArchiveRead(size_t) {}
}  // namespace standin

namespace {

const std::string kSources = SFX_RESOURCES_DIR;

// The start-up of the stub as far as the resources go: the decoder's window, then stream A.
void UnpackAsTheStubDoes() {
    if (Window == 0) Window = (uint8_t*)calloc(1, WINDOW_ALLOC);
    if (ResourceBlock == 0) UnpackResources();
}

void ExpectTemplateAsDescribed(const ReadTemplate& got, const DialogDescription& want) {
    EXPECT_EQ(got.style, want.style);
    EXPECT_EQ(got.exStyle, want.exStyle);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_EQ(got.menu, 0);
    EXPECT_EQ(got.windowClass, 0);
    EXPECT_EQ(got.title, want.title);
    ASSERT_TRUE(want.hasFont);
    EXPECT_EQ(got.fontPoints, want.fontPoints);
    EXPECT_EQ(got.fontFace, want.fontFace);
    ASSERT_EQ(got.itemCount, want.items.size());
    ASSERT_EQ(got.items.size(), want.items.size());
    for (size_t i = 0; i < want.items.size(); ++i) {
        const DialogItem& w = want.items[i];
        const ReadItem& g = got.items[i];
        SCOPED_TRACE("item " + std::to_string(i) + ", id " + std::to_string(w.id));
        EXPECT_EQ(g.offset % 4, 0u) << "items start on a DWORD boundary";
        EXPECT_EQ(g.id, w.id);
        EXPECT_EQ(g.classAtom, w.classAtom);
        if (w.classAtom == 0) EXPECT_EQ(g.className, w.className);
        EXPECT_EQ(g.text, w.text);
        EXPECT_EQ(g.x, w.x);
        EXPECT_EQ(g.y, w.y);
        EXPECT_EQ(g.cx, w.cx);
        EXPECT_EQ(g.cy, w.cy);
        EXPECT_EQ(g.style, w.style);
        EXPECT_EQ(g.exStyle, w.exStyle);
        EXPECT_EQ(g.creationDataSize, 0);
    }
}

}  // namespace

TEST(StubUnpacksResources, EveryTextIsTheCataloguesText) {
    UnpackAsTheStubDoes();
    const std::vector<std::string> texts = ReadCatalogueTexts(kSources + "/messages.txt", MSG_MAIN_DIALOG);
    ASSERT_EQ(texts.size(), (size_t)MSG_MAIN_DIALOG);
    for (int n = 0; n < MSG_MAIN_DIALOG; ++n) EXPECT_EQ(CatalogueText(n), texts[n]) << "message " << n;
    // The texts the stub formats come out of the catalogue with their place-holders.
    EXPECT_NE(std::string(CatalogueText(MSG_BAD_CRC)).find("%08lx"), std::string::npos);
    EXPECT_NE(std::string(CatalogueText(MSG_FILES_UNZIPPED)).find("%d"), std::string::npos);
}

TEST(StubUnpacksResources, MainDialogIsTheDescribedTemplate) {
    UnpackAsTheStubDoes();
    // The stub hands the dialog manager a 1024-byte copy taken at entry 52: the template must be
    // whole inside it.
    const uint8_t* at = (const uint8_t*)CatalogueText(MSG_MAIN_DIALOG);
    ReadTemplate t = ReadDialogTemplate(at, MAIN_TEMPLATE_COPY);
    EXPECT_LE(t.length, (size_t)MAIN_TEMPLATE_COPY);
    ExpectTemplateAsDescribed(t, ReadDialogDescription(kSources + "/main_dialog.txt"));
    // Behind the template the block is zero up to the guard bytes, which the decoder left alone.
    const size_t end = CatalogueOffsets[MSG_MAIN_DIALOG] + t.length;
    for (size_t i = end; i < (size_t)RESOURCE_GUARD_OFFSET; ++i) ASSERT_EQ(ResourceBlock[i], 0) << i;
    EXPECT_EQ((uint8_t)ResourceBlock[RESOURCE_GUARD_OFFSET], 0xDE);
    EXPECT_EQ((uint8_t)ResourceBlock[RESOURCE_GUARD_OFFSET + 1], 0xAD);
}

TEST(StubUnpacksResources, PasswordDialogIsTheDescribedTemplateInsideItsBuffer) {
    UnpackAsTheStubDoes();
    // The caller's zero-filled buffer, with one byte behind it that shows any write past it.
    std::vector<uint8_t> buffer(PASSWORD_TEMPLATE_BUFFER + 1, 0);
    buffer[PASSWORD_TEMPLATE_BUFFER] = 0x5A;
    UnpackPasswordTemplate(buffer.data());
    EXPECT_EQ(buffer[PASSWORD_TEMPLATE_BUFFER], 0x5A);
    EXPECT_EQ(MemoryMode, 0u) << "memory mode is off again for the file side";
    EXPECT_EQ(InputCursor, nullptr);
    ReadTemplate t = ReadDialogTemplate(buffer.data(), PASSWORD_TEMPLATE_BUFFER);
    ExpectTemplateAsDescribed(t, ReadDialogDescription(kSources + "/password_dialog.txt"));
}
