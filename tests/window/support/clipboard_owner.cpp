// The clipboard-owning child process (see clipboard_owner.h).
//
// Parent and child speak over two pipes in frames of one command byte, a
// 32-bit length and the bytes: 'c' copy a text, 'r' release, 'g' get the
// clipboard's text, 'q' quit. The child answers each with 'k' (done, with the
// text for 'g') or 'n' (failed).
#include "window/support/clipboard_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <ctime>

namespace harness {

// The harness's event pump (gui_harness.h, which brings the toolkit's headers
// that Xlib's would clash with).
void pump(int milliseconds);

namespace {

// libX11 comes with the toolkit, which the test process has loaded; the
// child uses it through its own connection.
struct xlib {
  // Gives null when the symbol is not loaded in this process, so usable() must be checked before a
  // pointer is called.
  template <class fn>
  static fn find(const char* name) {
    return reinterpret_cast<fn>(dlsym(RTLD_DEFAULT, name));
  }
  Display* (*open)(const char*) = find<Display* (*)(const char*)>("XOpenDisplay");
  int (*close)(Display*) = find<int (*)(Display*)>("XCloseDisplay");
  Atom (*intern)(Display*, const char*, Bool) = find<Atom (*)(Display*, const char*, Bool)>("XInternAtom");
  Window (*create)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) =
      find<Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long)>(
          "XCreateSimpleWindow");
  int (*setOwner)(Display*, Atom, Window, Time) = find<int (*)(Display*, Atom, Window, Time)>("XSetSelectionOwner");
  Window (*getOwner)(Display*, Atom) = find<Window (*)(Display*, Atom)>("XGetSelectionOwner");
  int (*convert)(Display*, Atom, Atom, Atom, Window, Time) =
      find<int (*)(Display*, Atom, Atom, Atom, Window, Time)>("XConvertSelection");
  int (*change)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) =
      find<int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int)>("XChangeProperty");
  int (*get)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
             unsigned char**) =
      find<int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*, unsigned long*,
                   unsigned char**)>("XGetWindowProperty");
  Status (*send)(Display*, Window, Bool, long, XEvent*) =
      find<Status (*)(Display*, Window, Bool, long, XEvent*)>("XSendEvent");
  int (*pending)(Display*) = find<int (*)(Display*)>("XPending");
  int (*next)(Display*, XEvent*) = find<int (*)(Display*, XEvent*)>("XNextEvent");
  int (*sync)(Display*, Bool) = find<int (*)(Display*, Bool)>("XSync");
  int (*flush)(Display*) = find<int (*)(Display*)>("XFlush");
  int (*release)(void*) = find<int (*)(void*)>("XFree");
  int (*connection)(Display*) = find<int (*)(Display*)>("XConnectionNumber");
  bool usable() const {
    return open && close && intern && create && setOwner && getOwner && convert && change && get && send &&
           pending && next && sync && flush && release && connection;
  }
};

// A pipe may take fewer bytes than offered, so the loop continues from where the last write
// stopped. With n of 0 it succeeds without writing, which lets frames have no data.
bool write_all(int fd, const void* data, size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// A read of 0 means the other end was closed; it counts as failure, so a frame cut short is never
// taken as complete.
bool read_all(int fd, void* data, size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    const ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool send_frame(int fd, char command, const std::string& data) {
  // The length travels in native byte order, which both ends share because the child is a fork of
  // this process.
  const uint32_t n = static_cast<uint32_t>(data.size());
  return write_all(fd, &command, 1) && write_all(fd, &n, sizeof n) && write_all(fd, data.data(), data.size());
}

bool receive_frame(int fd, char& command, std::string& data) {
  uint32_t n = 0;
  if (!read_all(fd, &command, 1) || !read_all(fd, &n, sizeof n)) return false;
  data.resize(n);
  return n == 0 || read_all(fd, &data[0], n);
}

// The monotonic clock keeps the deadlines correct when the system time is changed.
long now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// The child: owns the clipboard on request and answers other clients'
// conversion requests until told to quit.
class owner {
public:
  owner(const xlib& x, Display* d) : x(x), d(d) {
    // The window is never mapped. It exists because a selection needs a window as owner, and
    // because converted data is delivered as a property on one.
    window = x.create(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    clipboard = x.intern(d, "CLIPBOARD", False);
    utf8 = x.intern(d, "UTF8_STRING", False);
    targets = x.intern(d, "TARGETS", False);
    // The property on the child's own window into which readClipboard asks the owner to put the
    // text.
    property = x.intern(d, "CLIPBOARD_OWNER_READ", False);
  }

  // Serves X events and parent commands in turn on one thread. Events are drained before poll
  // because Xlib may already have read them from the socket into its queue, where poll cannot see
  // them.
  void run(int commands, int replies) {
    const int xfd = x.connection(d);
    for (;;) {
      while (x.pending(d)) handle(next_event());
      pollfd fds[2] = {{commands, POLLIN, 0}, {xfd, POLLIN, 0}};
      if (poll(fds, 2, 1000) < 0) continue;
      // POLLHUP counts as readable so that a parent that has gone away leads to a failed
      // receive_frame, which ends the loop.
      if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
      char command = 0;
      std::string data;
      if (!receive_frame(commands, command, data) || command == 'q') return;
      std::string answer;
      const bool ok = execute(command, data, answer);
      // Each command except 'q' gets exactly one answer, which keeps the parent's requests and
      // replies in step.
      send_frame(replies, ok ? 'k' : 'n', answer);
    }
  }

private:
  XEvent next_event() {
    XEvent e;
    x.next(d, &e);
    return e;
  }

  bool execute(char command, const std::string& data, std::string& answer) {
    switch (command) {
      case 'c':
        // Stored before ownership is claimed, so that a request arriving right afterwards is
        // served the new text.
        text = data;
        x.setOwner(d, clipboard, window, CurrentTime);
        x.sync(d, False);
        // Asking the server afterwards confirms the claim, since XSetSelectionOwner itself does
        // not report whether it took effect.
        return x.getOwner(d, clipboard) == window;
      case 'r':
        x.setOwner(d, clipboard, None, CurrentTime);
        x.sync(d, False);
        return x.getOwner(d, clipboard) == None;
      case 'g':
        return readClipboard(answer);
      default:
        return false;
    }
  }

  // Asks the current owner to convert the clipboard and waits for its SelectionNotify, serving
  // other events meanwhile.
  bool readClipboard(std::string& answer) {
    x.convert(d, clipboard, utf8, property, window, CurrentTime);
    x.flush(d);
    // Shorter than the parent's default of 3000 ms, so a silent owner normally yields an 'n'
    // answer before the parent gives up.
    const long until = now_ms() + 2000;
    while (now_ms() < until) {
      // XNextEvent would block with no event queued and overrun the deadline, so the socket is
      // polled in 20 ms steps instead.
      if (!x.pending(d)) {
        pollfd fd = {x.connection(d), POLLIN, 0};
        poll(&fd, 1, 20);
        continue;
      }
      XEvent e = next_event();
      if (e.type != SelectionNotify) {
        // The owner may be this child itself: its own SelectionRequest then arrives here and must
        // be answered before the SelectionNotify can follow.
        handle(e);
        continue;
      }
      // None means that nobody owns the clipboard or that the owner refused the conversion to
      // UTF-8.
      if (e.xselection.property == None) return false;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* bytes = nullptr;
      // The length is counted in 32-bit units, so up to 4 MiB are read. The True deletes the
      // property once it has been read to its end, leaving it free for the next request.
      if (x.get(d, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items, &after, &bytes) !=
          Success)
        return false;
      if (bytes) {
        answer.assign(reinterpret_cast<const char*>(bytes), items);
        x.release(bytes);
      }
      // Text comes as 8-bit items; a missing property reports format 0 and so fails here.
      return format == 8;
    }
    return false;
  }

  void handle(const XEvent& e) {
    if (e.type != SelectionRequest) return;
    const XSelectionRequestEvent& r = e.xselectionrequest;
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    // Old clients may leave the property as None; by convention the target's name is then used as
    // the property.
    const Atom into = r.property != None ? r.property : r.target;
    // None is the refusal and stays in place unless one of the branches below has stored data.
    reply.xselection.property = None;
    if (r.target == targets) {
      // Xlib takes format 32 data as an array of long, the width of Atom, so the atoms can be
      // passed as they are even where long has 64 bits.
      const Atom offered[3] = {targets, utf8, XA_STRING};
      x.change(d, r.requestor, into, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(offered),
               3);
      reply.xselection.property = into;
    } else if (r.target == utf8 || r.target == XA_STRING) {
      x.change(d, r.requestor, into, r.target, 8, PropModeReplace,
               reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
      reply.xselection.property = into;
    }
    // Sent only after the property is written, because the requestor reads it as soon as this
    // event arrives. With an event mask of 0 it goes to the client that created the requesting
    // window.
    x.send(d, r.requestor, False, 0, &reply);
    x.flush(d);
  }

  const xlib& x;
  Display* d;
  Window window;
  Atom clipboard, utf8, targets, property;
  std::string text;
};

}  // namespace

// Sets up one pipe in each direction and forks. If a pipe cannot be made, pid stays -1 and
// running() is false.
clipboardOwner::clipboardOwner() {
  int down[2], up[2];
  if (pipe(down) != 0) return;
  if (pipe(up) != 0) {
    close(down[0]);
    close(down[1]);
    return;
  }
  fflush(nullptr);
  pid = fork();
  if (pid == 0) {
    // Each side closes the ends it does not use. If the child kept the write end of its command
    // pipe, it would never see end of file when the parent goes.
    close(down[1]);
    close(up[0]);
    static const xlib x;
    // The child opens its own connection: sharing the parent's socket after the fork would mix the
    // two protocol streams.
    Display* d = x.usable() ? x.open(nullptr) : nullptr;
    if (d) {
      owner o(x, d);
      o.run(down[0], up[1]);
      x.close(d);
    }
    // _exit skips the exit handlers and static destructors copied from the test process, which
    // must run only in the parent.
    _exit(d ? 0 : 1);
  }
  close(down[0]);
  close(up[1]);
  toChild = down[1];
  fromChild = up[0];
  // After a failed fork the child's ends are already closed above, so only the parent's two
  // remain.
  if (pid < 0) {
    close(toChild);
    close(fromChild);
    toChild = fromChild = -1;
  }
}

clipboardOwner::~clipboardOwner() {
  if (pid <= 0) return;
  send_frame(toChild, 'q', std::string());
  close(toChild);
  close(fromChild);
  int status = 0;
  // Gives the child up to 100 waits of 10 ms, about one second, to quit by itself.
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
  // If the loop has already reaped the child, waitpid returns -1 here and not 0, so no signal goes
  // to a process id that is no longer the child's.
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

bool clipboardOwner::request(char command, const std::string& data, std::string* reply, int timeoutMs) {
  if (pid <= 0 || !send_frame(toChild, command, data)) return false;
  // The answer may need this process's own events handled first.
  const long until = now_ms() + timeoutMs;
  for (;;) {
    pollfd fd = {fromChild, POLLIN, 0};
    // The zero timeout only looks; the waiting is done in pump, so that a toolkit window owning
    // the clipboard here can answer the child's conversion request.
    if (poll(&fd, 1, 0) > 0) break;
    if (now_ms() > until) return false;
    pump(10);
  }
  char status = 0;
  std::string answer;
  if (!receive_frame(fromChild, status, answer)) return false;
  if (reply) *reply = answer;
  return status == 'k';
}

bool clipboardOwner::copy(const std::string& text) { return request('c', text, nullptr, 3000); }

bool clipboardOwner::release() { return request('r', std::string(), nullptr, 3000); }

bool clipboardOwner::read(std::string& text, int timeoutMs) { return request('g', std::string(), &text, timeoutMs); }

}  // namespace harness
