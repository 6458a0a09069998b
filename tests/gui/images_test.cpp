/*
 * Checks the program's pictures by their pixels: that each has its size and real content, that
 * button states can be told apart, and that nothing is drawn where a label or crop would hide it.
 * The tests turn bitmaps into wxImage and pass them to shared helpers, which treat a picture
 * without an alpha channel as fully opaque. The button tests loop over one hand-written list of
 * pictures and states.
 */
#include "GuiTest.h"

#include <set>

#include "images/Images.h"

namespace {

// Kept by hand: a new ButtonArt value is covered by the loops below only once it is listed here.
constexpr ButtonArt kAllButtons[] = {
    ButtonArt::Open,       ButtonArt::Save,         ButtonArt::PrintPlot, ButtonArt::Capture,
    ButtonArt::Logo,       ButtonArt::ZoomIn,       ButtonArt::ZoomOut,   ButtonArt::Measure,
    ButtonArt::Grid,       ButtonArt::Samples,      ButtonArt::Filter,    ButtonArt::PlotFlow,
    ButtonArt::PlotVolume, ButtonArt::PlotPressure, ButtonArt::Record,    ButtonArt::Stop,
    ButtonArt::Settings,   ButtonArt::Clear,        ButtonArt::Upload};

constexpr ArtState kStates[] = {ArtState::Normal, ArtState::Hover, ArtState::Pressed};

// wxImage::GetAlpha may only be called when there is an alpha channel, hence the check first.
int Alpha(const wxImage& image, int x, int y) {
    return image.HasAlpha() ? image.GetAlpha(x, y) : 255;
}

// Sizes are compared first because both memcmp calls rely on equal buffer lengths: three colour
// bytes and one alpha byte per pixel. An image with alpha never equals one without, even if every
// pixel is opaque.
bool Same(const wxImage& a, const wxImage& b) {
    if (a.GetSize() != b.GetSize()) return false;
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    if (memcmp(a.GetData(), b.GetData(), 3 * pixels) != 0) return false;
    if (a.HasAlpha() != b.HasAlpha()) return false;
    return !a.HasAlpha() || memcmp(a.GetAlpha(), b.GetAlpha(), pixels) == 0;
}

// Drawn means: some solidly opaque pixels, and more than one colour among them.
void ExpectDrawn(const wxBitmap& picture, wxSize size, const std::string& what) {
    // Ends only this helper, so the caller's loop goes on to the next picture, and a bad bitmap is
    // never converted.
    ASSERT_TRUE(picture.IsOk()) << what;
    EXPECT_EQ(picture.GetSize(), size) << what;
    const wxImage image = picture.ConvertToImage();
    // Each colour is packed into one number, red highest, so the set's size is the number of
    // distinct colours.
    std::set<unsigned long> colours;
    int opaque = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (Alpha(image, x, y) > 200) {
                ++opaque;
                colours.insert(image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 |
                               image.GetBlue(x, y));
            }
    // More than a tenth of the area must be opaque: a 50 x 50 picture needs at least 251 such
    // pixels.
    EXPECT_GT(opaque, size.x * size.y / 10) << what << ": almost nothing drawn";
    EXPECT_GT(colours.size(), 3u) << what << ": a flat picture";
}

// The smallest rectangle holding every visible pixel.
wxRect VisibleBounds(const wxImage& image) {
    // Starts empty. Union ignores an empty rectangle, so the first visible pixel sets the bounds
    // instead of stretching them from 0,0. A fully transparent image gives back the empty
    // rectangle.
    wxRect bounds;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (Alpha(image, x, y) > 0) bounds.Union(wxRect(x, y, 1, 1));
    return bounds;
}

// The enums have no text form, so failures show their numeric values.
std::string Name(ButtonArt art, ArtState state) {
    return "button " + std::to_string(static_cast<int>(art)) + " state " +
           std::to_string(static_cast<int>(state));
}

TEST(Images, EveryButtonPictureIsDrawnAtItsSize) {
    for (ButtonArt art : kAllButtons)
        for (ArtState state : kStates)
            ExpectDrawn(ButtonPicture(art, state), ButtonArtSize(art), Name(art, state));
}

TEST(Images, ButtonSizesFollowTheControlTable) {
    // The sizes are spelled out because the test above takes its expected size from ButtonArtSize
    // itself and would not notice a wrong one there.
    const struct {
        ButtonArt art;
        wxSize size;
    } cases[] = {{ButtonArt::Open, {50, 50}},         {ButtonArt::Logo, {98, 60}},
                 {ButtonArt::Measure, {35, 30}},      {ButtonArt::Filter, {35, 30}},
                 {ButtonArt::PlotPressure, {50, 50}}, {ButtonArt::Record, {70, 70}},
                 {ButtonArt::Settings, {70, 70}},     {ButtonArt::Upload, {70, 70}}};
    for (const auto& c : cases)
        EXPECT_EQ(ButtonArtSize(c.art), c.size) << Name(c.art, {});
}

// Hover and the pressed ("on") look must be told apart from normal and from each other.
TEST(Images, ButtonStatesDiffer) {
    for (ButtonArt art : kAllButtons) {
        // The logo's three states may look alike.
        if (art == ButtonArt::Logo) continue;
        const wxImage normal = ButtonPicture(art, ArtState::Normal).ConvertToImage();
        const wxImage hover = ButtonPicture(art, ArtState::Hover).ConvertToImage();
        const wxImage pressed = ButtonPicture(art, ArtState::Pressed).ConvertToImage();
        EXPECT_FALSE(Same(normal, hover)) << Name(art, {});
        EXPECT_FALSE(Same(normal, pressed)) << Name(art, {});
        EXPECT_FALSE(Same(hover, pressed)) << Name(art, {});
    }
}

// Labelled buttons write their label over the lowest rows of the picture, and the 70 x 70
// pictures sit in 50 x 50 (settings: 70 x 50) buttons: nothing may be drawn there.
TEST(Images, ButtonPicturesKeepClearOfLabelsAndCrops) {
    // Gives the area a picture may draw in. Logo and Settings come before the size checks, because
    // Settings is also 70 wide and would otherwise get the narrower box. The 70 x 70 pictures lose
    // (70 - 50) / 2 = 10 pixels on each side. The others keep rows free at the bottom: 12 of 60
    // for the logo, 4 of 30 for the small buttons and 9 of 50 for the rest.
    const auto box = [](ButtonArt art) {
        if (art == ButtonArt::Logo) return wxRect(0, 0, 98, 48);
        if (art == ButtonArt::Settings) return wxRect(0, 10, 70, 50);
        const wxSize size = ButtonArtSize(art);
        if (size.x == 70) return wxRect(10, 10, 50, 50);
        if (size.x == 35) return wxRect(0, 0, 35, 26);
        return wxRect(0, 0, 50, 41);
    };
    for (ButtonArt art : kAllButtons)
        for (ArtState state : kStates) {
            // Any alpha above 0 counts here, so even a faint soft edge outside the box fails,
            // though ExpectDrawn would ignore it.
            const wxRect bounds = VisibleBounds(ButtonPicture(art, state).ConvertToImage());
            EXPECT_TRUE(box(art).Contains(bounds))
                << Name(art, state) << " draws at " << bounds.x << "," << bounds.y << " "
                << bounds.width << "x" << bounds.height;
        }
}

TEST(Images, OtherPicturesAreDrawnAtTheirSizes) {
    wxBitmap icon;
    // Turned into a bitmap so that the icon can share the table and ExpectDrawn with the rest.
    icon.CopyFromIcon(AppIcon());
    const struct {
        wxBitmap picture;
        wxSize size;
        const char* what;
    } cases[] = {
        {MenuPicture(MenuArt::Open), {16, 15}, "menu open"},
        {MenuPicture(MenuArt::Save), {16, 15}, "menu save"},
        {MenuPicture(MenuArt::Print), {16, 15}, "menu print"},
        {SettingsPicture(SettingsArt::MeterRead), {280, 70}, "meter read"},
        {SettingsPicture(SettingsArt::MeterNotReadable), {280, 70}, "not readable"},
        {SettingsPicture(SettingsArt::SettingsWritten), {280, 70}, "written"},
        {SettingsPicture(SettingsArt::PartlyWritten), {280, 70}, "partly written"},
        {SettingsPicture(SettingsArt::NotWritten), {280, 70}, "not written"},
        {SettingsPicture(SettingsArt::NothingSent), {280, 70}, "nothing sent"},
        {TipPicture(), {70, 70}, "tip"},
        {SplashPicture("4.5"), {640, 540}, "splash"},
        {icon, {32, 32}, "icon"},
    };
    for (const auto& c : cases)
        ExpectDrawn(c.picture, c.size, c.what);
}

TEST(Images, SettingsPicturesDifferAndSplashIsOpaque) {
    const wxImage read = SettingsPicture(SettingsArt::MeterRead).ConvertToImage();
    const wxImage bad = SettingsPicture(SettingsArt::MeterNotReadable).ConvertToImage();
    const wxImage written = SettingsPicture(SettingsArt::SettingsWritten).ConvertToImage();
    EXPECT_FALSE(Same(read, bad));
    EXPECT_FALSE(Same(read, written));
    EXPECT_FALSE(Same(bad, written));
    const wxImage partly = SettingsPicture(SettingsArt::PartlyWritten).ConvertToImage();
    const wxImage none = SettingsPicture(SettingsArt::NotWritten).ConvertToImage();
    // Each of these two must differ from all three pictures above, so that a partial or failed
    // write cannot pass for a successful one.
    for (const wxImage* other : {&read, &bad, &written})
        EXPECT_FALSE(Same(partly, *other) || Same(none, *other));

    // The splash window shows every pixel as it is: no see-through corners.
    const wxImage splash = SplashPicture("4.5").ConvertToImage();
    // Counts the pixels instead of stopping at the first, so a failure shows how much of the
    // picture is affected.
    int seeThrough = 0;
    for (int y = 0; y < splash.GetHeight(); ++y)
        for (int x = 0; x < splash.GetWidth(); ++x)
            seeThrough += Alpha(splash, x, y) < 255;
    EXPECT_EQ(seeThrough, 0);
}

} // namespace
