/*
 * Gives a button built in code a translated caption and a click sound.
 */
#include "content/LocalizedText.h"

#include "content/AudioCtrl.h"
#include "platform/core/Node.h"
#include "platform/render/RectTransform.h"
#include "ui/widgets/Button.h"

platform::Button* LocalizedText::AttachButton(platform::Button* button, const char* key,
                                              platform::Text* caption) {
    // The 48 units come off only a caption looked up here; one passed in keeps its width.
    if (!caption) {
        caption = button->node()->GetComponentInChildren<platform::Text>(true);
        caption->node()->GetComponent<platform::RectTransform>()->sizeDelta.x -= 48;
    }
    Attach(caption, key);
    AudioCtrl::AddTo(button->node());
    return button;
}
