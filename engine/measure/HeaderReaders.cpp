/*
 * Holds the one ordered table of header readers and picks a reader for given bytes. chooseReader
 * scores the bytes with every reader's sniff; signatureReader stops at the first one that reports
 * a signature. readBoundOf asks that reader for its bound only when it is marked startDecides and
 * has a readBound.
 */
#include "HeaderReaders.h"

namespace vv {

const std::vector<const HeaderReader*>& headerReaders()
{
    // The order of codecTable() (CodecTable.cpp): a file is claimed by the same type either way.
    static const std::vector<const HeaderReader*> table = {
        &kJpgReader, &kPngReader, &kGifReader, &kBmpReader, &kIcoReader, &kCurReader, &kTifReader,
        &kPnmReader, &kRleReader, &kWpgReader, &kWmfReader, &kPcxReader, &kDibReader, &kTgaReader,
        &kCutReader, &kHrzReader, &kMacReader, &kArtReader, &kIffReader, &kMspReader, &kPicReader,
        &kEmfReader, &kGemReader, &kImgReader, &kRasReader,
    };
    return table;
}

const HeaderReader* chooseReader(const HeaderBytes& bytes)
{
    const HeaderReader* best = nullptr;
    int bestScore = NotMine;
    for (const HeaderReader* reader : headerReaders()) {
        const int score = reader->sniff(bytes);
        // The strict comparison keeps the earlier entry on a tie, and a NotMine score never wins,
        // so bytes no reader claims give null.
        if (score > bestScore) {
            best = reader;
            bestScore = score;
        }
    }
    return best;
}

const HeaderReader* signatureReader(const HeaderBytes& start)
{
    for (const HeaderReader* reader : headerReaders()) {
        if (reader->sniff(start) == Signature)
            return reader;
    }
    return nullptr;
}

std::size_t readBoundOf(const HeaderBytes& start)
{
    const HeaderReader* reader = signatureReader(start);
    // A 0 here means the whole file gets read.
    return reader && reader->startDecides && reader->readBound ? reader->readBound(start) : 0;
}

} // namespace vv
