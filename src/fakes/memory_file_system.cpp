/*
 * Keeps files as shared nodes in a map from normalised path to node, so linked names share
 * content, locks and identity, while injected faults, read limits and activity counts belong to
 * one path. Setup calls build nodes through AddNode, which also creates missing parents.
 * OpenExisting and Create test for faults, location, kind and locks before Enter hands out a
 * handle, which Read, Write, CutToZero and Close then look up. Setup, writes and cuts adjust a
 * drive's used count, from which Write measures the free room.
 */
#include "fakes/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace bw::platform {
namespace {

// The key of a path: backslashes for slashes, and no separator at the end
// except that of a drive's root ("C:\").
std::string KeyOf(std::string_view path) {
  std::string key(path);
  std::replace(key.begin(), key.end(), '/', '\\');
  while (key.size() > 3 && key.back() == '\\') key.pop_back();
  // A bare "C:" becomes "C:\", which ParentOf relies on: the parent of "C:\DIR" is first cut to
  // "C:" and only here turned into the root's key.
  if (key.size() == 2 && key[1] == ':') key.push_back('\\');
  return key;
}

// A drive-relative path such as "C:DIR" does not pass, since the third character must be the
// separator.
bool HasDrive(const std::string& key) { return key.size() >= 3 && key[1] == ':' && key[2] == '\\'; }

bool IsRoot(const std::string& key) { return key.size() == 3 && HasDrive(key); }

// A root is its own parent, so a walk upwards has to test IsRoot to end.
std::string ParentOf(const std::string& key) { return KeyOf(key.substr(0, key.rfind('\\'))); }

// Lives as long as the program, so Activity can return a reference to it for a path without a
// record.
const PathActivity kNoActivity;

}  // namespace

MemoryFileSystem::MemoryFileSystem() { AddDrive('C'); }

void MemoryFileSystem::AddDrive(char drive, std::string_view currentDirectory) {
  // The drive must be in the map before its root is added, because AddNode throws for an unknown
  // drive. Adding a drive again changes its current directory and keeps its files, capacity and
  // used count.
  drives_[drive].currentDirectory = std::string(currentDirectory);
  AddNode(std::string(1, drive) + ":\\", Node::Kind::kDirectory);
}

void MemoryFileSystem::SetCurrentDrive(char drive) {
  if (drives_.count(drive) == 0) throw std::invalid_argument("no such drive");
  currentDrive_ = drive;
}

void MemoryFileSystem::SetCurrentDirectory(char drive, std::string_view directory) {
  // at() throws std::out_of_range when the drive was not added.
  drives_.at(drive).currentDirectory = std::string(directory);
}

void MemoryFileSystem::AddDirectory(std::string_view path) { AddNode(path, Node::Kind::kDirectory); }

void MemoryFileSystem::AddFile(std::string_view path, std::string_view content) {
  const std::shared_ptr<Node> node = AddNode(path, Node::Kind::kRegular);
  Drive& drive = drives_.at(node->drive);
  // An existing regular file keeps its node, so its old size is taken out before the new one goes
  // in: with 100 bytes used, replacing 30 bytes by 50 gives 120. Capacity is not checked here.
  // Links and open handles see the new content.
  drive.used = drive.used - node->data.size() + content.size();
  node->data = std::string(content);
}

void MemoryFileSystem::AddDevice(std::string_view path, std::string_view content) {
  // Device content is not added to the drive's used count.
  AddNode(path, Node::Kind::kDevice)->data = std::string(content);
}

void MemoryFileSystem::AddLink(std::string_view linkPath, std::string_view targetPath) {
  const std::shared_ptr<Node> target = Find(KeyOf(targetPath));
  if (!target) throw std::invalid_argument("link to a missing file");
  const std::string key = KeyOf(linkPath);
  AddDirectory(ParentOf(key));
  // Both names now point to one node, which keeps the drive it was created on even when the link
  // lies on another.
  entries_[key] = target;
}

void MemoryFileSystem::InjectFault(std::string_view path, MemoryOperation operation, Fault fault) {
  // One fault is kept for each pair of path and operation; injecting again replaces it and
  // restarts both counters. The key is the path, so a link to the same file does not share the
  // fault.
  faults_[{KeyOf(path), operation}] = FaultState{fault, 0, 0};
}

void MemoryFileSystem::Lock(std::string_view path) {
  const std::shared_ptr<Node> node = Find(KeyOf(path));
  if (!node) throw std::invalid_argument("lock on a missing file");
  node->locked = true;
}

void MemoryFileSystem::HoldForWriting(std::string_view path, std::int64_t holder) {
  LockNote lock;
  // With holder 0 the list of holders stays empty, but the file is held all the same.
  if (holder != 0) lock.holders.push_back({holder, "brindlewheat", true});
  HoldForWriting(path, std::move(lock));
}

void MemoryFileSystem::HoldForWriting(std::string_view path, LockNote lock) {
  const std::shared_ptr<Node> node = Find(KeyOf(path));
  if (!node) throw std::invalid_argument("a hold on a missing file");
  node->heldForWriting = true;
  node->lock = std::move(lock);
}

void MemoryFileSystem::TakeNoLocksOn(char drive, std::string reason) {
  drives_.at(drive).unlockedReason = std::move(reason);
}

void MemoryFileSystem::SetCapacity(char drive, std::size_t bytes) { drives_.at(drive).capacity = bytes; }

void MemoryFileSystem::LimitReadSizes(std::string_view path, std::vector<std::size_t> sizes) {
  // An empty list is refused as well, because Read takes the next index modulo the list's size.
  if (sizes.empty() || std::find(sizes.begin(), sizes.end(), 0) != sizes.end()) {
    throw std::invalid_argument("read sizes must be at least 1");
  }
  readLimits_[KeyOf(path)] = ReadLimits{std::move(sizes), 0};
}

void MemoryFileSystem::SetHandleLimit(std::size_t handles) { handleLimit_ = handles; }

bool MemoryFileSystem::Exists(std::string_view path) const { return Find(KeyOf(path)) != nullptr; }

std::optional<std::string> MemoryFileSystem::Content(std::string_view path) const {
  const std::shared_ptr<Node> node = Find(KeyOf(path));
  // A directory has no content to give, whereas a device returns its initial content plus what was
  // written to it.
  if (!node || node->kind == Node::Kind::kDirectory) return std::nullopt;
  return node->data;
}

const PathActivity& MemoryFileSystem::Activity(std::string_view path) const {
  // Looking up with find keeps a mere question from creating an activity entry.
  const auto found = activity_.find(KeyOf(path));
  return found == activity_.end() ? kNoActivity : found->second;
}

char MemoryFileSystem::CurrentDrive() { return currentDrive_; }

std::optional<std::string> MemoryFileSystem::CurrentDirectory(char drive) {
  const auto found = drives_.find(drive);
  if (found == drives_.end()) return std::nullopt;
  return found->second.currentDirectory;
}

OpenResult MemoryFileSystem::OpenExisting(std::string_view canonicalPath, OpenAccess access) {
  last_ = {};
  const std::string key = KeyOf(canonicalPath);
  const MemoryOperation operation =
      access == OpenAccess::kRead ? MemoryOperation::kOpenForReading : MemoryOperation::kOpenForWriting;
  // The fault comes before any look at the file, so it can be injected for a path that does not
  // exist, and calls that would fail anyway still count towards fromCall.
  if (const auto fault = CallFault(key, operation)) return {-1, *fault};
  // Separates a missing drive or directory from a missing file, which is reported as kNotFound
  // below.
  if (const FileFailure failure = Locate(key); failure != FileFailure::kNone) return {-1, failure};
  std::shared_ptr<Node> node = Find(key);
  if (!node) return {-1, FileFailure::kNotFound};
  if (node->kind == Node::Kind::kDirectory) return {-1, FileFailure::kAccessDenied};
  if (node->locked) return {-1, FileFailure::kLocked};
  // A hold stops writers only; opening for reading goes on.
  if (access == OpenAccess::kWrite && node->heldForWriting) return RefuseHeld(*node, key);
  const OpenResult result = Enter(std::move(node), key, access);
  if (result.failure == FileFailure::kNone) ++Record(key).opens;
  return result;
}

OpenResult MemoryFileSystem::Create(std::string_view canonicalPath) {
  last_ = {};
  const std::string key = KeyOf(canonicalPath);
  if (const auto fault = CallFault(key, MemoryOperation::kCreate)) return {-1, *fault};
  if (const FileFailure failure = Locate(key); failure != FileFailure::kNone) return {-1, failure};
  std::shared_ptr<Node> node = Find(key);
  if (node && node->kind == Node::Kind::kDirectory) return {-1, FileFailure::kAccessDenied};
  if (node && node->locked) return {-1, FileFailure::kLocked};
  if (node && node->heldForWriting) return RefuseHeld(*node, key);
  // Tested before anything changes, so that a refused creation neither adds a file nor empties an
  // existing one. Enter repeats the test, which cannot fail by then, and so creates is counted
  // without looking at the result.
  if (handleLimit_ && handles_.size() >= *handleLimit_) return {-1, FileFailure::kTooManyOpen};
  if (!node) {
    node = AddNode(key, Node::Kind::kRegular);
  } else if (node->kind == Node::Kind::kRegular) {
    // An existing file is emptied in place: its identity and its links stay, and its bytes are
    // given back to the drive. A device keeps its data.
    drives_.at(node->drive).used -= node->data.size();
    node->data.clear();
  }
  const OpenResult result = Enter(std::move(node), key, OpenAccess::kWrite);
  ++Record(key).creates;
  return result;
}

TransferResult MemoryFileSystem::Read(FileHandle file, char* buffer, std::size_t size) {
  last_ = {};
  OpenFile* open = Handle(file);
  if (!open) return {0, FileFailure::kOther};
  // The size is recorded before any refusal, so failed reads on an open handle show up in the
  // activity too.
  Record(open->path).readSizes.push_back(size);
  if (const FileFailure refused = RefuseTransfer(*open, OpenAccess::kRead); refused != FileFailure::kNone) {
    return {0, refused};
  }
  FaultState* fault = FaultFor(open->path, MemoryOperation::kRead);
  const std::string& data = open->node->data;
  // The position can lie beyond the end when the file was shortened through another handle; min
  // then makes this 0 instead of letting the subtraction wrap.
  const std::size_t available = data.size() - std::min(open->position, data.size());
  const std::size_t allowed = BytesBeforeFault(fault, size);
  std::size_t limit = size;
  if (const auto found = readLimits_.find(open->path); found != readLimits_.end()) {
    ReadLimits& limits = found->second;
    limit = limits.sizes[limits.next];
    // The turn advances with each read that gets this far, even one that finds the end of the
    // file. Sizes {3, 5} give limits 3, 5, 3 and so on.
    limits.next = (limits.next + 1) % limits.sizes.size();
  }
  const std::size_t count = std::min({available, allowed, limit});
  std::memcpy(buffer, data.data() + open->position, count);
  open->position += count;
  if (fault) fault->bytes += count;
  // Without an active fault allowed equals size, so both conditions cannot hold together and fault
  // is not null here. With afterBytes 10 and enough data, reads of 8 give 8 bytes, then 2 with the
  // failure, then 0 with the failure.
  if (count < size && count == allowed) return {count, fault->fault.failure};
  return {count, FileFailure::kNone};
}

TransferResult MemoryFileSystem::Write(FileHandle file, const char* data, std::size_t size) {
  last_ = {};
  OpenFile* open = Handle(file);
  if (!open) return {0, FileFailure::kOther};
  Record(open->path).writeSizes.push_back(size);
  if (const FileFailure refused = RefuseTransfer(*open, OpenAccess::kWrite); refused != FileFailure::kNone) {
    return {0, refused};
  }
  FaultState* fault = FaultFor(open->path, MemoryOperation::kWrite);
  Node& node = *open->node;
  std::size_t count = BytesBeforeFault(fault, size);
  FileFailure failure = count < size ? fault->fault.failure : FileFailure::kNone;
  if (node.kind == Node::Kind::kDevice) {
    // Devices append whatever the position is, and neither use up capacity nor move the position.
    node.data.append(data, count);
  } else {
    Drive& drive = drives_.at(node.drive);
    // With no capacity set, room equals the request and never shortens it. A capacity below what
    // is already used gives 0 room.
    const std::size_t room = drive.capacity ? *drive.capacity - std::min(*drive.capacity, drive.used) : size;
    // Bytes that replace existing ones need no new room. With capacity 100, 95 used, and position
    // 10 in a 12-byte file, 2 are overwritten and 5 fit, so a write of 20 stops at 7 with
    // kNoSpace.
    const std::size_t overwritten = node.data.size() - std::min(open->position, node.data.size());
    if (count > overwritten + room) {
      count = overwritten + room;
      failure = FileFailure::kNoSpace;
    }
    if (node.data.size() < open->position + count) {
      // Only growth past the old end is charged, and it must be computed before resize changes the
      // size. In the example above that is 17 - 12 = 5.
      drive.used += open->position + count - node.data.size();
      node.data.resize(open->position + count);
    }
    node.data.replace(open->position, count, data, count);
    open->position += count;
  }
  if (fault) fault->bytes += count;
  return {count, failure};
}

FileFailure MemoryFileSystem::CutToZero(FileHandle file) {
  last_ = {};
  OpenFile* open = Handle(file);
  if (!open) return FileFailure::kOther;
  ++Record(open->path).cuts;
  // An injected fault leaves the content alone and takes precedence over the access and lock
  // checks.
  if (const auto fault = CallFault(open->path, MemoryOperation::kCut)) return *fault;
  if (const FileFailure refused = RefuseTransfer(*open, OpenAccess::kWrite); refused != FileFailure::kNone) {
    return refused;
  }
  Node& node = *open->node;
  if (node.kind != Node::Kind::kRegular) return FileFailure::kNone;
  drives_.at(node.drive).used -= node.data.size();
  node.data.clear();
  // The next write through this handle starts at the beginning; other handles on the file keep
  // their positions.
  open->position = 0;
  return FileFailure::kNone;
}

FileFailure MemoryFileSystem::Close(FileHandle file) {
  last_ = {};
  const auto found = handles_.find(file);
  if (found == handles_.end()) return FileFailure::kOther;
  // Copied because erasing the entry destroys the path, which is still needed for the record and
  // the fault.
  const std::string key = found->second.path;
  handles_.erase(found);
  ++Record(key).closes;
  // A close fault is reported after the handle is gone, so closing it a second time gives kOther.
  return CallFault(key, MemoryOperation::kClose).value_or(FileFailure::kNone);
}

std::optional<FileIdentity> MemoryFileSystem::Identity(FileHandle file) {
  OpenFile* open = Handle(file);
  if (!open) return std::nullopt;
  // Node numbers come from one counter for all drives, and names linked to one node give equal
  // identities.
  return FileIdentity{static_cast<std::uint64_t>(open->node->drive), open->node->id};
}

std::optional<FileIdentity> MemoryFileSystem::IdentityAt(std::string_view canonicalPath) {
  const std::shared_ptr<Node> node = Find(KeyOf(canonicalPath));
  if (!node) return std::nullopt;
  // Only a lookup that finds something is recorded; IdentityOf gives the same answer without
  // leaving a trace in the activity.
  ++Record(KeyOf(canonicalPath)).identityLookups;
  return FileIdentity{static_cast<std::uint64_t>(node->drive), node->id};
}

std::optional<FileIdentity> MemoryFileSystem::IdentityOf(std::string_view path) const {
  const std::shared_ptr<Node> node = Find(KeyOf(path));
  if (!node) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(node->drive), node->id};
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::AddNode(std::string_view path, Node::Kind kind) {
  const std::string key = KeyOf(path);
  if (!HasDrive(key)) throw std::invalid_argument("a path without its drive");
  if (drives_.count(key[0]) == 0) throw std::invalid_argument("a path on a drive that was not added");
  // Recurses through the parents until the root, which is added without one. For "C:\A\B" the
  // order is "C:\", "C:\A", then the file or directory itself.
  if (!IsRoot(key)) AddDirectory(ParentOf(key));
  std::shared_ptr<Node>& entry = entries_[key];
  // A node of the same kind is returned as it is, with its content, locks and identity; callers
  // set new content themselves.
  if (entry && entry->kind == kind) return entry;
  if (entry && entry->kind == Node::Kind::kRegular) drives_.at(entry->drive).used -= entry->data.size();
  // A change of kind makes a fresh node with a new identity. Links and open handles keep the old
  // one alive through their shared pointers.
  entry = std::make_shared<Node>();
  entry->kind = kind;
  entry->id = nextNodeId_++;
  entry->drive = key[0];
  return entry;
}

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::Find(const std::string& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second;
}

// Whether the drive and the directory of `key` are there to hold it.
FileFailure MemoryFileSystem::Locate(const std::string& key) const {
  if (!HasDrive(key)) return FileFailure::kPathNotFound;
  if (drives_.count(key[0]) == 0) return FileFailure::kNoDevice;
  if (IsRoot(key)) return FileFailure::kNone;
  const std::shared_ptr<Node> parent = Find(ParentOf(key));
  if (!parent || parent->kind != Node::Kind::kDirectory) return FileFailure::kPathNotFound;
  return FileFailure::kNone;
}

MemoryFileSystem::FaultState* MemoryFileSystem::FaultFor(const std::string& key, MemoryOperation operation) {
  const auto found = faults_.find({key, operation});
  if (found == faults_.end()) return nullptr;
  FaultState& state = found->second;
  // Counts the call even while the fault is not yet due, so an operation must ask just once. With
  // fromCall 3, calls 1 and 2 return null and the third and later ones return the state.
  ++state.calls;
  return state.calls >= state.fault.fromCall ? &state : nullptr;
}

std::optional<FileFailure> MemoryFileSystem::CallFault(const std::string& key, MemoryOperation operation) {
  if (const FaultState* state = FaultFor(key, operation)) return state->fault.failure;
  return std::nullopt;
}

std::size_t MemoryFileSystem::BytesBeforeFault(FaultState* state, std::size_t size) const {
  if (!state) return size;
  // Bytes are counted only while the fault is active, and min keeps the remainder from going below
  // 0.
  const std::size_t left = state->fault.afterBytes - std::min(state->fault.afterBytes, state->bytes);
  return std::min(size, left);
}

OpenResult MemoryFileSystem::Enter(std::shared_ptr<Node> node, std::string key, OpenAccess access) {
  if (handleLimit_ && handles_.size() >= *handleLimit_) return {-1, FileFailure::kTooManyOpen};
  // Numbers only go up, so a closed handle is not mistaken for a later one.
  const FileHandle handle = nextHandle_++;
  OpenResult result{handle, FileFailure::kNone};
  if (access == OpenAccess::kWrite && node->kind == Node::Kind::kRegular) {
    // Read before the node is moved into the handle table. The reason accompanies a successful
    // opening and is no failure.
    result.unlockedReason = drives_.at(node->drive).unlockedReason;
  }
  handles_[handle] = OpenFile{std::move(node), std::move(key), access, 0};
  return result;
}

OpenResult MemoryFileSystem::RefuseHeld(const Node& node, const std::string& key) {
  // The note lasts until the next open, create, read, write, cut or close, each of which starts by
  // clearing last_.
  last_.hostPath = key;
  last_.reason = "held by another writer";
  last_.heldByAnotherWriter = true;
  last_.lock = node.lock;
  return {-1, FileFailure::kLocked};
}

MemoryFileSystem::OpenFile* MemoryFileSystem::Handle(FileHandle file) {
  const auto found = handles_.find(file);
  return found == handles_.end() ? nullptr : &found->second;
}

FileFailure MemoryFileSystem::RefuseTransfer(const OpenFile& open, OpenAccess needed) const {
  if (open.access != needed) return FileFailure::kAccessDenied;
  // Looked up at each transfer, so Lock also stops handles that were opened earlier. A hold for
  // writing is not tested here and leaves such handles working.
  if (open.node->locked) return FileFailure::kLocked;
  return FileFailure::kNone;
}

}  // namespace bw::platform
