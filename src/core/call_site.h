#pragma once

#include <cstdint>

#include "core/run_error.h"

namespace bw {

/// Every call from the module (the stripping pass, the settings reading and the
/// status screen drawing) into a lower operation, with its fixed offset. The
/// offsets tell the calls apart in a fatal report and are the same in every
/// run; they are spaced like the code addresses they stand for. An offset
/// fits into 16 bits; the type is wider only so that noting one is a single
/// store of a constant.
enum class CallSite : std::uint32_t {
  kNone = 0x0000,
  // Settings reading.
  kSettingsOpen = 0x0031,
  kSettingsReadPath = 0x0048,
  kSettingsReadColumn = 0x005C,
  kSettingsReadAction = 0x0071,
  kSettingsClose = 0x0097,
  // The stripping pass.
  kListOpen = 0x00B6,
  kOutputOpen = 0x00CB,
  kListAtEnd = 0x00E4,
  kListReadLine = 0x0102,
  kFilesColumn = 0x0151,
  kFilesPiece = 0x0168,
  kUploadedColumn = 0x019A,
  kUploadedPiece = 0x01B1,
  kOutputWriteLine = 0x01FE,
  kListClose = 0x0226,
  kOutputClose = 0x0232,
  // The status screen.
  kFrameClear = 0x0263,
  kFrameTitleMove = 0x0272,
  kFrameTitlePrint = 0x0283,
  kFrameCreditMove = 0x0292,
  kFrameCreditPrint = 0x02A3,
  kFrameActionMove = 0x02B2,
  kFrameActionPrint = 0x02C3,
  kFrameLengthMove = 0x02D2,
  kFrameLengthPrint = 0x02E3,
  kFrameFoundMove = 0x02F2,
  kFrameFoundPrint = 0x0303,
  // The status field and the line field are each drawn by one field
  // operation, which notes only the last call of the sequence it stands for:
  // nothing before that call can fail (the fields lie on the 80 by 25
  // screen). So no run notes the offsets marked below. They stay because the
  // checks of that claim note the separate calls one by one: the
  // fused_fields fuzz target, and the screen tests that tell a failure's step
  // from its offset (tests/support/console_under_test.h); a failure at an
  // earlier call would name a site that the field operation never notes.
  kStatusBlankMove = 0x0322,   // noted by no run: see above
  kStatusBlankPrint = 0x0333,  // noted by no run: see above
  kStatusWordMove = 0x0342,    // noted by no run: see above
  kStatusWordPrint = 0x0353,
  kLineBlankMove = 0x0372,    // noted by no run: see above
  kLineBlankPrint = 0x0383,   // noted by no run: see above
  kLineLengthMove = 0x0392,   // noted by no run: see above
  kLineLengthPrint = 0x03A1,  // noted by no run: see above
  kLineTextMove = 0x03B0,     // noted by no run: see above
  kLineTextPrint = 0x03C1,
  kDeletedMove = 0x03E0,
  kDeletedPrint = 0x03EF,
  kSummaryMove = 0x040E,
  kSummaryReadPrint = 0x041D,
  kSummaryMiddlePrint = 0x042E,
  kSummaryDeletedPrint = 0x043D,
  kSummaryEndPrint = 0x044E,
};

namespace detail {
/// The call under way; read only through CurrentLocation.
inline CallSite callUnderWay = CallSite::kNone;
}  // namespace detail

/// Records that the module is about to make the call `site`; a RunError raised
/// before the next NoteCall carries its offset. Inline, as the screen notes a
/// dozen calls for every line: a store.
inline void NoteCall(CallSite site) { detail::callUnderWay = site; }

/// The location of the call under way.
Location CurrentLocation();

}  // namespace bw
