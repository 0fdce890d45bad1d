// ZxEvent: trigger text reading and writing, category bits, encoded forms.
#include "model/zx_event.h"

#include "model/zx_flags.h"

namespace zx {

// A job event; subId_ keeps -1 and textId_ stays empty.
ZxEvent::ZxEvent(int jobId, const ZxString& name)
    : category_(EventCategory::kJob), jobId_(jobId), name_(name) {}

// subId -2 means any subjob, and triggerText writes it as "*".
ZxEvent::ZxEvent(int jobId, int subId, const ZxString& name)
    : category_(EventCategory::kSubjob), jobId_(jobId), subId_(subId), name_(name) {}

// The work item's name goes into textId_, which triggerText writes after the label.
ZxEvent::ZxEvent(int jobId, const ZxString& workName, const ZxString& name)
    : category_(EventCategory::kWork), jobId_(jobId), textId_(workName), name_(name) {}

// Starts from the field defaults, so any part the trigger's category does not name keeps its
// default value.
ZxEvent::ZxEvent(const ZxString& trigger) { fromTriggerText(trigger); }

namespace {
// "*" for any subjob (-2), the number otherwise.
void appendSubText(ZxString& out, int subId) {
  // -2 becomes "*", and fromTriggerText reads "*" (or an empty part) back as -2, so a subjob event
  // for any subjob survives a round trip.
  if (subId == -2)
    out.append('*');
  else
    out.appendInt(subId);
}
}  // namespace

// The parts come in a fixed order: name, category, then what the category needs. Example:
// "timeout-subjob-self-*" gives name "timeout", category subjob, label "self" and subId -2.
void ZxEvent::fromTriggerText(const ZxString& text) {
  ZxTriggerReader reader(text);
  name_ = reader.next();
  category_ = EventCategory::valueOf(reader.next());
  switch (category_) {
    case EventCategory::kJob:
    case EventCategory::kClient:
      label_ = reader.next();
      break;
    case EventCategory::kSubjob: {
      label_ = reader.next();
      ZxString sub = reader.next();
      subId_ = (sub.isEmpty() || sub == "*") ? -2 : sub.toInt();
      break;
    }
    case EventCategory::kWork:
      label_ = reader.next();
      // rest() is used instead of next() so that a work name containing "-" is kept whole as the
      // last part.
      textId_ = reader.rest();  // work names may hold "-"
      break;
    case EventCategory::kVariable:
      label_ = reader.next();
      textId_ = reader.next();
      break;
    case EventCategory::kTime:
      label_ = reader.next();
      start_ = reader.next().toInt();
      break;
    case EventCategory::kRepeat:
      label_ = reader.next();
      start_ = reader.next().toInt();
      interval_ = reader.next().toInt();
      break;
    // The global time and global repeat kinds have no label; their numbers follow the category
    // directly.
    case EventCategory::kGlobalTime:
      start_ = reader.next().toInt();
      break;
    case EventCategory::kGlobalRepeat:
      start_ = reader.next().toInt();
      interval_ = reader.next().toInt();
      break;
    // kHostCategory is not handled here, so a host trigger text, once parsed, leaves label_ and
    // textId_ unchanged.
    default:  // global: nothing more; unknown: nothing is read
      break;
  }
}

// The reverse of fromTriggerText. Example: name "timeout", category subjob, label "self", subId -2
// gives "timeout-subjob-self-*". For an unknown category only "timeout-" is returned.
ZxString ZxEvent::triggerText() const {
  ZxString out(name_);
  out.append('-');
  switch (category_) {
    case EventCategory::kJob:
      out.append("job-").append(label_);
      break;
    case EventCategory::kSubjob:
      out.append("subjob-").append(label_).append('-');
      appendSubText(out, subId_);
      break;
    case EventCategory::kWork:
      out.append("work-").append(label_).append('-').append(textId_);
      break;
    case EventCategory::kVariable:
      out.append("variable-").append(label_).append('-').append(textId_);
      break;
    case EventCategory::kClient:
      out.append("client-").append(label_);
      break;
    case EventCategory::kTime:
      out.append("time-").append(label_).append('-').appendInt(start_);
      break;
    case EventCategory::kRepeat:
      out.append("repeat-").append(label_).append('-').appendInt(start_).append('-').appendInt(interval_);
      break;
    // The host category is written under the constant 32, since it has no event category name.
    case kHostCategory:
      out.append("host-").append(label_).append('-').append(textId_);
      break;
    case EventCategory::kGlobal:
      out.append("global");
      break;
    case EventCategory::kGlobalTime:
      out.append("globaltime-").appendInt(start_);
      break;
    case EventCategory::kGlobalRepeat:
      out.append("globalrepeat-").appendInt(start_).append('-').appendInt(interval_);
      break;
    default:
      break;
  }
  return out;
}

// Example: a job event for job 7 named "done" gives "done-job-7". A subjob event for any subjob in
// job 7 gives "done-subjob-7-*".
ZxString ZxEvent::jobTriggerText() const {
  ZxString out(name_);
  out.append('-');
  switch (category_) {
    case EventCategory::kJob:
      out.append("job-").appendInt(jobId_);
      break;
    case EventCategory::kSubjob:
      out.append("subjob-").appendInt(jobId_).append('-');
      appendSubText(out, subId_);
      break;
    case EventCategory::kWork:
      out.append("work-").appendInt(jobId_).append('-').append(textId_);
      break;
    case EventCategory::kClient:
      out.append("client-").appendInt(jobId_);
      break;
    default:
      break;
  }
  return out;
}

// Each category gets its own bit, so callers can OR several of them into one mask. Host and
// unknown events get 0, so they never match a mask.
int ZxEvent::categoryBit() const {
  switch (category_) {
    case EventCategory::kJob:
      return 0x1;
    case EventCategory::kSubjob:
      return 0x2;
    case EventCategory::kWork:
      return 0x4;
    case EventCategory::kVariable:
      return 0x20;
    case EventCategory::kClient:
      return 0x40;
    case EventCategory::kTime:
      return 0x80;
    case EventCategory::kRepeat:
      return 0x100;
    case EventCategory::kGlobal:
      return 0x400;
    case EventCategory::kGlobalTime:
      return 0x800;
    case EventCategory::kGlobalRepeat:
      return 0x1000;
    default:
      return 0;
  }
}

// Example: pid 17 and n 4 give 1. The guard rules out division by zero and the negative remainders
// that a negative pid would produce.
int ZxEvent::pidMod(int n) const { return (pid_ < 0 || n < 1) ? -1 : pid_ % n; }

}  // namespace zx
