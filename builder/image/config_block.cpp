/*
 * Builds the configuration block appended after the stub: each text is checked for a NUL and for
 * its field's length, then written with its own NUL in a fixed order.
 */
#include "builder/image/config_block.h"

#include "builder/common/build_error.h"
#include "format/sfx_header.h"

namespace {

void appendString(Bytes& block, const std::string& text, size_t longest, const char* option) {
    if (text.find('\0') != std::string::npos) refuse(option, "the text holds a NUL byte");
    if (text.size() > longest)
        refuse(option, "the text is " + std::to_string(text.size()) + " bytes, longer than its field of " +
                           std::to_string(longest));
    appendText(block, text);
    block.push_back(0);
}

}  // namespace

Bytes buildConfigBlock(const ConfigTexts& t) {
    Bytes block;
    appendString(block, t.folder, SFX_CONFIG_FOLDER_MAX, "--folder");
    // Always one NUL byte, holding the second string's place before the message.
    appendString(block, "", SFX_CONFIG_LINE_MAX, "(unused line)");
    appendString(block, t.message, SFX_CONFIG_MESSAGE_MAX, "--message");
    appendString(block, t.caption, SFX_CONFIG_CAPTION_MAX, "--caption");
    appendString(block, t.info, SFX_CONFIG_INFO_MAX, "--info");
    // Only the five strings count against the limit; the run command is added after the check.
    if (block.size() > SFX_CONFIG_MAX)
        refuse("--folder, --message, --caption, --info",
               "the texts take " + std::to_string(block.size()) + " bytes with their NULs, more than the " +
                   std::to_string(SFX_CONFIG_MAX) + " the stub reads");
    if (!t.run.empty()) appendString(block, t.run, SFX_CONFIG_RUN_MAX, "--run");
    return block;
}
