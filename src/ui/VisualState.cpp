/*
 * Moves an element between its states and pushes the result into listValue and listStruct. An
 * instant change writes the bindings within the call. With a transition, SetState records the old
 * and new index and subscribes to VisualStateHelper, whose event runs TransitionFrame until
 * countTime reaches the end that sign points to. A drag moves curAmount between two neighbouring
 * states, and OnEndDrag hands the rest of the way to the same frame code, so both paths share
 * oldState, targetState, countTime and sign.
 */
#include "ui/VisualState.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "ui/VisualStateHelper.h"

namespace {
constexpr float kArrivalTolerance = 1e-5f;
}  // namespace

void VisualState::SetState(int index) {
    if (haveTween() && isTweening) return;
    // With no states the clamp below would get an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (nStates() == 0) return;
    // Compared after clamping, so asking again for a state beyond the last one changes nothing.
    index = std::clamp(index, 0, nStates() - 1);
    if (index == state) return;
    if (haveTween()) isTweening = true;
    countTime = 0;
    sign = 1;
    oldState = state;
    state = targetState = index;
    ClearWeights();
    Refresh();
}

void VisualState::SetState(std::string_view name) {
    for (int i = 0; i < nStates(); ++i)
        if (stateNames[i] == name) {
            SetState(i);
            return;
        }
}

std::string_view VisualState::stateName() const {
    // SetStateWithoutTransition accepts nStates() as an index, and that one has no name.
    if (state < 0 || state >= nStates()) return {};
    return stateNames[state];
}

void VisualState::RegistAfterchange(const void* owner, std::function<void()> action) {
    OnAfterChange.Add(owner, std::move(action));
}

void VisualState::UnregistAfterchange(const void* owner) { OnAfterChange.Remove(owner); }

void VisualState::Refresh() {
    OnBeforeChange.Raise();
    if (!haveTween()) {
        ApplyState(state);
        NotifyListeners();
        OnAfterChange.Raise();
        return;
    }
    Subscribe();
}

void VisualState::ApplyState(int index) {
    for (auto& v : listValue) v.SetState(index);
    for (auto& s : listStruct) s.SetState(index);
}

void VisualState::SetStateWithoutTransition(int index) {
    index = std::clamp(index, 0, nStates());
    // A leftover frame call would otherwise move state away from the index set here.
    Unsubscribe();
    isTweening = false;
    state = oldState = targetState = index;
    ClearWeights();
    ApplyState(index);
    NotifyListeners();
    OnAfterChange.Raise();
}

void VisualState::SetState2(float value) {
    if (nStates() == 0) return;
    // std::clamp passes NaN through, and converting NaN to int below is undefined.
    if (std::isnan(value)) value = 0;
    state2 = std::clamp(value, 0.0f, static_cast<float>(nStates() - 1));
    const int lo = static_cast<int>(std::floor(state2));
    const int hi = static_cast<int>(std::ceil(state2));
    // With four states, 2.25 gives lo 2, hi 3 and fraction 0.25; a whole value gives lo equal to
    // hi and fraction 0. The field state is left alone.
    const float fraction = state2 - static_cast<float>(lo);
    for (auto& v : listValue) v.SetToState(lo, hi, fraction);
    for (auto& s : listStruct) s.SetToState(lo, hi, fraction);
    NotifyListeners();
    OnAfterChange.Raise();
}

void VisualState::ShowWeights(float progress, bool isComplete) {
    const int n = nStates();
    const auto& w = transitionData.nStateAmount;
    for (auto& s : listStruct) s.SetValueAmount(targetState, progress, n, oldState, w, isComplete);
    for (auto& v : listValue) v.SetValueAmount(targetState, progress, n, oldState, w, isComplete);
}

void VisualState::TransitionFrame() {
    if (destroyed()) return;
    const float time = transitionData.time_;
    // Judged before this frame's time is added, so the arriving frame shows the curve's end. The
    // tolerance lets a fixed-step clock arrive on the frame one would count (0.5 s at 60 fps: frame
    // 31) despite float sums.
    const bool done = sign <= 0 ? countTime <= kArrivalTolerance : countTime >= time - kArrivalTolerance;
    float t = time > 0 ? std::clamp(countTime / time, 0.0f, 1.0f) : 1.0f;
    if (done) t = sign <= 0 ? 0.0f : 1.0f;
    const float p = transitionData.curve.Evaluate(t);
    UpdateStateWeights(transitionData.nStateAmount, nStates(), oldState, targetState, p);
    ShowWeights(p, done);
    // Added after drawing, so the first frame after SetState still counts 0. A negative sign
    // counts back towards oldState.
    countTime += platform::Time::deltaTime * static_cast<float>(sign);
    if (done) {
        state = oldState = (sign < 1 ? oldState : targetState);
        countTime = sign < 1 ? 0 : time;
        Unsubscribe();
        // Cleared before the event, so a listener may start the next change from it.
        isTweening = false;
        OnAfterChange.Raise();
    }
    NotifyListeners();
}

void VisualState::NotifyListeners() {
    for (platform::Component* c : listeners) {
        if (!c || c->destroyed()) continue;
        if (auto* l = dynamic_cast<IVisualStateListener*>(c)) l->OnVSChange();
    }
}

void VisualState::ClearWeights() {
    transitionData.nStateAmount.clear();
    for (auto& v : listValue) v.ClearWeights();
    for (auto& s : listStruct) s.ClearWeights();
}

void VisualState::Subscribe() {
    VisualStateHelper* helper = VisualStateHelper::Instance();
    if (!helper) return;
    // Keeps a single entry per element; two would add deltaTime twice a frame.
    helper->OnUpdate.Remove(this);
    helper->OnUpdate.Add(this, [this] { TransitionFrame(); });
}

void VisualState::Unsubscribe() {
    // Without the check, Instance() could create a helper just to remove nothing from it.
    if (VisualStateHelper::IsActive()) VisualStateHelper::Instance()->OnUpdate.Remove(this);
}

// The helper's callback holds this pointer, so it must go before the element does.
void VisualState::OnDestroy() { Unsubscribe(); }

// Where the drag is between oldState and targetState, 0..1.
float VisualState::DragFraction() const {
    // step starts at 0 and BeginDrag sets it; until then the division below has no meaning.
    if (step <= 0) return 0;
    // With six states step is 0.2, so curAmount 0.5 and oldState 2 give 0.5 / 0.2 - 2 = 0.5.
    return std::clamp(curAmount / step - static_cast<float>(oldState), 0.0f, 1.0f);
}

void VisualState::BeginDrag() {
    if (isTweening || nStates() < 2) return;
    step = 1.0f / static_cast<float>(nStates() - 1);
    ClearWeights();
    // From what is shown now (after an instant change the previous state is stale).
    oldState = state;
    targetState = std::min(state + 1, nStates() - 1);
    // The last state has none after it, so the pair becomes the last two: with three states and
    // state 2, oldState is 1, targetState 2 and the fraction starts at 1.
    if (targetState == oldState) oldState = targetState - 1;
    curAmount = step * static_cast<float>(state);
}

void VisualState::OnDrag(float delta) {
    if (isTweening || nStates() < 2 || step <= 0) return;
    // A delta of 1 is one whole state: with six states, 0.5 adds 0.1, which is half a step.
    curAmount = std::clamp(curAmount + delta / static_cast<float>(nStates() - 1), 0.0f, 1.0f);
    // The cap keeps lo + 1 a real state: with six states and curAmount 1, lo is 4 and not 5.
    const int lo = std::min(static_cast<int>(std::floor(curAmount / step)), nStates() - 2);
    if (lo != oldState || lo + 1 != targetState) {
        oldState = lo;
        targetState = lo + 1;
        ClearWeights();
    }
    const float p =
        transitionData.curve.length() > 0 ? transitionData.curve.Evaluate(DragFraction()) : DragFraction();
    UpdateStateWeights(transitionData.nStateAmount, nStates(), oldState, targetState, p);
    ShowWeights(p, false);
    NotifyListeners();
}

bool VisualState::OnEndDrag(int dragSign) {
    if (isTweening || nStates() < 2 || step <= 0) return false;
    const float f = DragFraction();
    curAmount = step * static_cast<float>(f >= 0.5f ? targetState : oldState);
    const bool towards = dragSign > 0 ? f >= 0.9f : f > 0.1f;
    sign = towards ? 1 : -1;
    const int destination = towards ? targetState : oldState;
    OnBeforeChange.Raise();
    if (!haveTween()) {
        SetStateWithoutTransition(destination);
    } else {
        state = destination;
        // Only the remaining way is run. With time_ 0.5, a fraction of 0.95 starts at 0.475 and
        // counts up; a forward drag let go at 0.4 starts at 0.2 and counts down to 0.
        countTime = f * transitionData.time_;
        isTweening = true;
        Subscribe();
    }
    return dragSign > 0 ? f < 0.9f : f > 0.1f;
}
