// Reading: each sector event delivers the sector fetched before it and fetches the next. The guest
// takes the bytes through port 2 or DMA channel 3.
#include "cdrom/controller.h"
#include "cdrom/disc_image.h"
#include "cdrom/drive.h"
#include "cdrom/xa_decoder.h"
#include "common/config.h"
#include "core/cpu_core.h"
#include "core/dma.h"
#include "spu/spu.h"

#include <algorithm>

namespace {

// The subheader's bytes in `transfer`.
constexpr u32 fileByte = subheaderOffset;
constexpr u32 channelByte = subheaderOffset + 1;
constexpr u32 submodeByte = subheaderOffset + 2;

constexpr u8 submodeAudio = 0x04;
constexpr u8 submodeEndOfFile = 0x80;

// The channel control words that move data: all at once, and in chopped bursts.
constexpr u32 chcrBurst = 0x11000000;
constexpr u32 chcrChopped = 0x11400100;

bool isXaAudioOn() {
    return !iSoundMuted && cdr.xaAudioOn == 1 && (cdr.driveMode & modeXaAudio) && !Config.xaOff &&
           cdr.xaState != XaState::refused;
}

// The file number has to match in every case; the channel number counts only while
// modeFilterChannel is set.
bool passesXaFilter() {
    return (cdr.transfer[submodeByte] & submodeAudio) && cdr.transfer[fileByte] == cdr.filterFile &&
           (!(cdr.driveMode & modeFilterChannel) || cdr.transfer[channelByte] == cdr.filterChannel);
}

void playXaSector() {
    // Only the first sector's coding byte sets the format; later ones continue with the history in
    // `cdr.xa`. A refusal makes isXaAudioOn false, so the sectors after it are not tried.
    const bool first = cdr.xaState != XaState::running;
    if (xa_decode_sector(&cdr.xa, &cdr.transfer[subheaderOffset], first) != 0) {
        cdr.xaState = XaState::refused;
        return;
    }
    SPU_playADPCMchannel(&cdr.xa);
    cdr.xaState = XaState::running;
}

// Counts in binary, and ReadTrack converts to BCD. The last frame of 00:59 is followed by frame 0
// of 01:00.
void advance(DiscPosition& position) {
    if (++position.frame != cdSectorRate)
        return;
    position.frame = 0;
    if (++position.second != 60)
        return;
    position.second = 0;
    ++position.minute;
}

// Past the end of `transfer` there are zeros.
void takeData(std::span<u8> destination) {
    const auto left = std::span(cdr.transfer).subspan(cdr.transferPos);
    const std::size_t size = std::min(destination.size(), left.size());
    std::fill(std::copy_n(left.begin(), size, destination.begin()), destination.end(), 0);
    // Counts only the bytes really copied, so the position never passes the end of `transfer`. The
    // subspan above and the equality test in cdrRead2 rely on that.
    cdr.transferPos += static_cast<u32>(size);
}

} // namespace

void ReadTrack() {
    cdr.lastReadPos = toBcd(cdr.seekTarget);
    // The controller reports no errors: a sector that cannot be read is delivered as zeros.
    CDR_readTrack(cdr.seekTarget);
}

void scheduleSector() {
    scheduleEvent(eventCdrRead, cdr.driveMode & modeDoubleSpeed ? PsxCDClock / 2 : PsxCDClock);
}

void stopReading() {
    if (!isReading())
        return;
    cdr.readKind = ReadKind::none;
    cancelEvent(eventCdrRead);
}

void cdrReadInterrupt() {
    if (!isReading())
        return;
    // While the guest has an interrupt outstanding, the whole delivery waits another sector time.
    // The position has not advanced yet, so no sector is skipped.
    if (isInterruptPending()) {
        scheduleSector();
        return;
    }

    cdr.driveStatus = (cdr.driveStatus | driveSpinning | driveReading) & ~driveSeeking;
    setReply(CdrInterrupt::data, {cdr.driveStatus});
    cdr.sectorArrived = 1;
    // The bytes of the last sector are about to be overwritten, so the guest must request data
    // again before port 2 or DMA yields any.
    cdr.dataRequest = DataRequest::none;
    // This has to come before ReadTrack fetches the next sector. The sync bytes are left out, so
    // offsets in `transfer` count from the header.
    std::memcpy(cdr.transfer, CDR_getBuffer(), rawSectorSize - sectorSyncSize);
    if (isXaAudioOn() && passesXaFilter())
        playXaSector();

    advance(cdr.seekTarget);
    if ((cdr.transfer[submodeByte] & submodeEndOfFile) && (cdr.driveMode & modeAutoPause)) {
        stopReading();
        AddIrqQueue(CdlPause, commandDelay);
    } else {
        ReadTrack();
        scheduleSector();
    }
    raiseInterrupt(Irq::cdrom);
}

void requestData() {
    // A repeated request does not rewind a transfer that is under way.
    if (cdr.dataRequest != DataRequest::none)
        return;
    cdr.dataRequest = DataRequest::made;
    cdr.transferPos = cdr.driveMode & modeWholeSector ? 0 : sectorDataOffset;
}

u8 cdrRead2() {
    if (cdr.dataRequest == DataRequest::none || cdr.transferPos == sizeof cdr.transfer)
        return 0;
    return cdr.transfer[cdr.transferPos++];
}

void psxDma3(u32 madr, u32 bcr, u32 chcr) {
    if ((chcr == chcrBurst || chcr == chcrChopped) && cdr.dataRequest != DataRequest::none) {
        const auto words = guestWritable<u32>(madr, bcr & 0xffff);
        takeData({reinterpret_cast<u8*>(words.data()), words.size_bytes()});
        // The CPU core may keep translated code from the overwritten words, and must drop it.
        psxCpu->Clear(madr & ~3u, static_cast<u32>(words.size()));
    }
    // The channel completes even when nothing was moved, so a guest that waits for it can go on.
    completeDma(DmaChannel::cdrom);
}
