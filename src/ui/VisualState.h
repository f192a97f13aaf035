#pragma once
// Gives a screen element a few named looks ("Locked"/"Unlocked", "Idle"/"Selected", six star
// steps). Each state sets chosen properties of chosen objects; switching writes them at once, or,
// with a transition, blends them over its time along its curve. Callers only ask for a state:
//
//   row->SetState("Unlocked");
//   stars->SetState(starValue);                 // clamped to the states there are
//
// With a transition, requests that arrive while one runs are dropped, not queued: the running one
// always finishes. Blended values: numbers, vectors and colours mix by the states' weights; flags,
// texts, enumerations and objects switch when the transition arrives.
//
// Binding targets and listeners must outlive the element (they are normally its own children).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "ui/IVisualStateListener.h"
#include "ui/TransitionData.h"
#include "ui/VSStruct.h"
#include "ui/VSValue.h"

class VisualState : public platform::Component {
public:
    TransitionData transitionData;
    std::vector<std::string> stateNames;
    std::vector<VSValue> listValue;
    std::vector<VSStruct> listStruct;
    // Components implementing IVisualStateListener are told of every change; others are skipped.
    std::vector<platform::Component*> listeners;

    platform::Event<> OnBeforeChange;
    platform::Event<> OnAfterChange;

    int state = 0;
    int oldState = 0;
    int targetState = 0;
    float state2 = 0;
    bool isTweening = false;
    float step = 0;
    float curAmount = 0;
    float countTime = 0;
    int sign = 1;

    // Switches to a state (clamped to the states there are). Ignored while a transition runs and
    // when the element already is in that state.
    void SetState(int index);
    // The first state with exactly that name; nothing happens when none has it.
    void SetState(std::string_view name);

    int nStates() const { return static_cast<int>(stateNames.size()); }
    // Empty text when the current index is not a state.
    std::string_view stateName() const;
    bool haveTween() const { return transitionData.haveTween(); }

    void RegistAfterchange(const void* owner, std::function<void()> action);
    void UnregistAfterchange(const void* owner);

    // Applies a state at once, transition or not; index nStates() makes every binding take its
    // default. Stops a running transition. Raises OnAfterChange only.
    void SetStateWithoutTransition(int index);
    // Shows a fractional state: the blend of the two states around `value`.
    void SetState2(float value);

    // Scrubbing between states by drag: each call is ignored while a transition runs, and on
    // elements with fewer than two states. OnEndDrag settles on the state the drag earned (it must
    // get 90 % of the way) and returns whether the element stays where the drag started.
    void BeginDrag();
    void OnDrag(float delta);
    bool OnEndDrag(int dragSign);

    void OnDestroy() override;

private:
    void Refresh();
    void ApplyState(int index);
    void TransitionFrame();
    // Structured bindings first, then the plain ones.
    void ShowWeights(float progress, bool isComplete);
    void NotifyListeners();
    void ClearWeights();
    void Subscribe();
    void Unsubscribe();
    float DragFraction() const;
};
