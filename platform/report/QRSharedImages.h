#pragma once
// Replaying report pages so that each distinct picture reaches the painter as one image.

#include <QTransform>

#include <memory>

class QPainter;
class QPicture;

namespace qrpage {

/// Replays pages on one painter (a printer's) as PlayPage does, except that pictures of equal
/// pixels, however often the pages draw them, reach the painter as one shared image. A PDF writer
/// stores an image once for each image it is given, and a page's replay makes a new image every
/// time it draws a picture: through this player a report's icons are stored once, not on every
/// row. Everything else reaches the painter as the page draws it.
class TSharedImagePlayer {
public:
    explicit TSharedImagePlayer(QPainter& Target);
    ~TSharedImagePlayer();
    TSharedImagePlayer(const TSharedImagePlayer&) = delete;
    TSharedImagePlayer& operator=(const TSharedImagePlayer&) = delete;

    /// Replays Page on the painter, mapping page units to device pixels with PageToDevice.
    void PlayPage(const QPicture& Page, const QTransform& PageToDevice);
    /// How many distinct images reached the painter so far.
    int ImageCount() const;

private:
    class TDevice;
    std::unique_ptr<TDevice> mDevice;
};

} // namespace qrpage
