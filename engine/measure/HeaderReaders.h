#pragma once
// Every type's header side: claiming a file by its bytes, and measuring it (width, height,
// stored depth) without decoding any pixel. The engine's codecs claim and measure through these
// same readers (CodecTable.cpp), so the program and a tool that only measures give one answer.

#include "HeaderBytes.h"

#include <vector>

namespace vv {

class FileWindow;

// How sure a reader is that a file is of its type. The highest score wins; ties go to the
// earlier table entry.
enum SniffScore : int {
    NotMine = 0,
    Plausible = 10,        // a format without a signature whose header checks out
    PlausibleByName = 50,  // the same, and the file's suffix is one of the type's own
    Signature = 100,       // a magic number matched
};

struct HeaderReader {
    const char* name;                                   // the type's three letters: "JPG", "PNG", ...
    int (*sniff)(const HeaderBytes&);                   // a SniffScore
    // Header only. Null for the types whose size only their player can tell (a metafile drawn
    // by the toolkit's painter, or by GraphicsMagick): the core hands those to the rest of the
    // engine (MeasureFile.h).
    bool (*measure)(const HeaderBytes&, HeaderInfo&);
    // The same measure over a file read in pieces, for the types whose header may lie anywhere
    // in the file (a JPEG's frame header after its metadata, a TIFF's directory at its end).
    bool (*measureIn)(FileWindow&, HeaderInfo&);
    // Whether the first bytes of a longer file decide as the whole file would, once the reader
    // claims them by its signature: its header either lies wholly in them or its measure fails
    // there, and nothing it reads depends on the file's length. Every reader before such a one
    // in the table decides from its first bytes too, or wants a first byte of its own (ICO and
    // CUR: 0), so a signature found in the start makes it the whole file's choice: later readers
    // can at most tie, and ties go to the earlier entry. tests/engine/filereading_test.cpp holds
    // every fixture to this.
    bool startDecides;
    // For those types: the most bytes a decode of the file can read, judged from the header in
    // its first bytes; generous, so that no real file comes near it, while a small header in
    // front of a huge file reads little. 0 when the start is too short to tell (the whole file
    // is read then).
    std::size_t (*readBound)(const HeaderBytes& start);
};

// Every type, in the order the codecs are chosen in (signature formats first).
const std::vector<const HeaderReader*>& headerReaders();

// The reader that claims the bytes best, or null.
const HeaderReader* chooseReader(const HeaderBytes& bytes);

// The reader whose signature the bytes show, or null. No reader claims a file more surely than
// by its signature, and ties go to the earlier entry, so the first one found is the table's
// choice. (A signature never depends on the file's suffix.)
const HeaderReader* signatureReader(const HeaderBytes& start);

// The bytes a decode of a file may read at most, from its first bytes: the bound its reader
// gives when the start decides the type (startDecides); 0 when that cannot be told, and the
// whole file is read.
std::size_t readBoundOf(const HeaderBytes& start);

extern const HeaderReader kJpgReader;   // JpegHeader.cpp
extern const HeaderReader kPngReader;   // CommonHeaders.cpp
extern const HeaderReader kGifReader;
extern const HeaderReader kBmpReader;
extern const HeaderReader kIcoReader;
extern const HeaderReader kCurReader;
extern const HeaderReader kTifReader;   // TiffHeader.cpp
extern const HeaderReader kPnmReader;   // MagickHeaders.cpp
extern const HeaderReader kRleReader;
extern const HeaderReader kWpgReader;
extern const HeaderReader kWmfReader;
extern const HeaderReader kPcxReader;
extern const HeaderReader kDibReader;
extern const HeaderReader kTgaReader;
extern const HeaderReader kCutReader;
extern const HeaderReader kHrzReader;
extern const HeaderReader kMacReader;
extern const HeaderReader kArtReader;
extern const HeaderReader kIffReader;   // OwnHeaders.cpp
extern const HeaderReader kMspReader;
extern const HeaderReader kPicReader;
extern const HeaderReader kEmfReader;
extern const HeaderReader kGemReader;
extern const HeaderReader kImgReader;
extern const HeaderReader kRasReader;

} // namespace vv
