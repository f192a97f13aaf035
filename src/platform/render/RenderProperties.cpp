/*
 * Publishes the fields of the drawing components under string names in the shared PropertyTable.
 * Each class gets one chain of Property calls, which take either a single member pointer or a
 * getter and setter pair. Nothing here runs by itself at start-up: RegisterRenderProperties has to
 * be called before these names can be found in the table.
 */
#include "platform/render/RenderProperties.h"

#include "platform/core/PropertyTable.h"
#include "platform/render/Camera.h"
#include "platform/render/CanvasGroup.h"
#include "platform/render/Font.h"
#include "platform/render/Graphic.h"
#include "platform/render/Image.h"
#include "platform/render/RectTransform.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Text.h"

namespace platform {

namespace {

void RegisterAll() {
    PropertyTable& table = PropertyTable::Instance();
    table.Class<SpriteRenderer>("SpriteRenderer")
        .Property("sprite", &SpriteRenderer::sprite)
        .Property("color", &SpriteRenderer::color, &SpriteRenderer::SetColor)
        .Property("size", &SpriteRenderer::size)
        .Property("pivot", &SpriteRenderer::pivot)
        .Property("sortingOrder", &SpriteRenderer::sortingOrder)
        .Property("flipX", &SpriteRenderer::flipX)
        .Property("flipY", &SpriteRenderer::flipY)
        .Property("cornerRadius", &SpriteRenderer::cornerRadius);
    // The colour is a protected member of Graphic, so it is registered through its accessors. The
    // Image chain below does not repeat color or raycastTarget, which belong to this base class.
    table.Class<Graphic>("Graphic")
        .Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget);
    // fillAmount goes through SetFillAmount so that writes by name are clamped too: 1.5 is stored
    // as 1. The remaining entries are public fields, written without a check.
    table.Class<Image>("Image")
        .Property("sprite", &Image::sprite)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Property("type", &Image::type)
        .Property("fillMethod", &Image::fillMethod)
        .Property("fillOrigin", &Image::fillOrigin)
        .Property("fillClockwise", &Image::fillClockwise)
        .Property("cornerRadius", &Image::cornerRadius);
    table.Class<Text>("Text")
        .Property("text", &Text::text, &Text::SetText)
        .Property("font", &Text::font, &Text::SetFont)
        .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
        .Property("fontStyle", &Text::fontStyle, &Text::SetFontStyle)
        .Property("alignment", &Text::alignment, &Text::SetAlignment)
        .Property("richText", &Text::richText, &Text::SetRichText)
        .Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing);
    table.Class<CanvasGroup>("CanvasGroup")
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Property("interactable", &CanvasGroup::interactable)
        .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // Only the layout inputs are listed. The laid-out rect is a result, so it is left out.
    table.Class<RectTransform>("RectTransform")
        .Property("anchoredPosition", &RectTransform::anchoredPosition)
        .Property("sizeDelta", &RectTransform::sizeDelta)
        .Property("pivot", &RectTransform::pivot)
        .Property("anchorMin", &RectTransform::anchorMin)
        .Property("anchorMax", &RectTransform::anchorMax);
    table.Class<Camera>("Camera")
        .Property("orthographicSize", &Camera::orthographicSize)
        .Property("backgroundColor", &Camera::backgroundColor);
}

}  // namespace

void RegisterRenderProperties() {
    // A local static is initialised once, so repeated calls register nothing twice. The comma
    // expression supplies a value, as RegisterAll returns void.
    static const bool registered = (RegisterAll(), true);
    (void)registered;
}

}  // namespace platform
