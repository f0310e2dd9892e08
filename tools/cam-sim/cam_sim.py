#!/usr/bin/env python3
"""Camera simulator (loopback only): a wheel camera serving a clip as an endless HTTP stream.

    python3 tools/cam-sim/cam_sim.py --clip wheel.ts [--mjpeg-clip wheel.mjpeg] [--port 0]
                                     [--control-port 0] [--ready-file FILE] [--loop-ms 1000]

The stream is "http://127.0.0.1:PORT/cam.ts": the clip's bytes again and again, paced so that one
pass of the clip takes --loop-ms (an MPEG transport stream clip plays as an endless stream).
Commands on the control port, one line each, answered "ok" (or "error ..."):

    stall    keep every stream connection open but send nothing more
    resume   send again
    drop     close every stream connection now (new ones are still served)
    mjpeg    serve the MJPEG clip from the next connection on (one JPEG picture per part of a
             multipart answer, as network cameras send it)
    ts       serve the transport stream clip again from the next connection on
    status   "ok" and the counts: connections served, open, bytes sent
    shutdown end

Once serving it prints one line to standard output and writes it to --ready-file:
CAM-SIM READY {"port": ..., "control_port": ..., "url": ..., "pid": ...}
"""
import argparse
import json
import os
import socket
import socketserver
import sys
import threading
import time

HOST = "127.0.0.1"
BOUNDARY = "camsimframe"


class Camera:
    def __init__(self, args):
        with open(args.clip, "rb") as f:
            self.ts = f.read()
        self.jpegs = []
        if args.mjpeg_clip:
            with open(args.mjpeg_clip, "rb") as f:
                self.jpegs = split_jpegs(f.read())
        self.loop_s = max(args.loop_ms, 10) / 1000.0
        self.lock = threading.Condition()
        self.stalled = False
        self.mode = "ts"
        self.generation = 0          # raised by "drop": older connections end
        self.served = 0
        self.open = 0
        self.bytes = 0

    def chunks(self):
        """The pieces of one pass of the current clip, and the pause after each."""
        if self.mode == "mjpeg" and self.jpegs:
            # As network cameras send it: one part of a multipart answer per picture.
            parts = [b"--%s\r\nContent-Type: image/jpeg\r\nContent-Length: %d\r\n\r\n%s\r\n"
                     % (BOUNDARY.encode(), len(jpeg), jpeg) for jpeg in self.jpegs]
            return parts, self.loop_s / len(parts)
        pieces = max(1, int(self.loop_s * 25))
        size = max(188, (len(self.ts) // pieces) // 188 * 188)
        parts = [self.ts[i:i + size] for i in range(0, len(self.ts), size)]
        return parts, self.loop_s / len(parts)


def split_jpegs(data):
    """Raw MJPEG: pictures one after the other, each from its start marker to its end marker."""
    pictures, start = [], data.find(b"\xff\xd8")
    while start >= 0:
        end = data.find(b"\xff\xd9", start)
        if end < 0:
            break
        pictures.append(data[start:end + 2])
        start = data.find(b"\xff\xd8", end + 2)
    return pictures


class StreamHandler(socketserver.BaseRequestHandler):
    def handle(self):
        cam = self.server.camera
        self.request.settimeout(5.0)
        try:
            self.request.recv(4096)   # the request; every path is the camera
        except OSError:
            return
        with cam.lock:
            cam.served += 1
            cam.open += 1
            generation = cam.generation
            parts, pause = cam.chunks()
            kind = ("multipart/x-mixed-replace;boundary=" + BOUNDARY if cam.mode == "mjpeg" and cam.jpegs
                    else "video/mp2t")
        try:
            self.request.sendall(("HTTP/1.0 200 OK\r\nContent-Type: %s\r\nCache-Control: no-cache\r\n"
                                  "Connection: close\r\n\r\n" % kind).encode())
            while True:
                for part in parts:
                    with cam.lock:
                        while cam.stalled and cam.generation == generation and not self.server.ending:
                            cam.lock.wait(0.5)
                        if cam.generation != generation or self.server.ending:
                            return
                    self.request.sendall(part)
                    with cam.lock:
                        cam.bytes += len(part)
                    time.sleep(pause)
        except OSError:
            pass
        finally:
            with cam.lock:
                cam.open -= 1
            try:
                self.request.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


class ControlHandler(socketserver.StreamRequestHandler):
    def handle(self):
        cam = self.server.camera
        for raw in self.rfile:
            command = raw.decode("utf-8", "replace").strip()
            reply = "ok"
            with cam.lock:
                if command == "stall":
                    cam.stalled = True
                elif command == "resume":
                    cam.stalled = False
                elif command == "drop":
                    cam.generation += 1
                elif command == "mjpeg":
                    reply = "ok" if cam.jpegs else "error no MJPEG clip"
                    if cam.jpegs:
                        cam.mode = "mjpeg"
                elif command == "ts":
                    cam.mode = "ts"
                elif command == "status":
                    reply = "ok served=%d open=%d bytes=%d" % (cam.served, cam.open, cam.bytes)
                elif command == "shutdown":
                    pass
                else:
                    reply = "error unknown command"
                cam.lock.notify_all()
            self.wfile.write((reply + "\n").encode())
            self.wfile.flush()
            if command == "shutdown":
                threading.Thread(target=self.server.stop_all, daemon=True).start()
                return


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description="Camera simulator (loopback only).")
    parser.add_argument("--clip", required=True, help="MPEG transport stream clip served endlessly")
    parser.add_argument("--mjpeg-clip", default="", help="raw MJPEG clip served after the command mjpeg")
    parser.add_argument("--port", type=int, default=0, help="stream port (0: a free one)")
    parser.add_argument("--control-port", type=int, default=0, help="control port (0: a free one)")
    parser.add_argument("--loop-ms", type=int, default=1000, help="how long one pass of the clip takes")
    parser.add_argument("--ready-file", default="")
    args = parser.parse_args()

    camera = Camera(args)
    stream = Server((HOST, args.port), StreamHandler)
    control = Server((HOST, args.control_port), ControlHandler)
    done = threading.Event()
    for server in (stream, control):
        server.camera = camera
        server.ending = False

    def stop_all():
        stream.ending = True
        with camera.lock:
            camera.lock.notify_all()
        stream.shutdown()
        control.shutdown()
        done.set()
    stream.stop_all = control.stop_all = stop_all

    for server in (stream, control):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    port = stream.server_address[1]
    ready = {"port": port, "control_port": control.server_address[1],
             "url": "http://%s:%d/cam.ts" % (HOST, port), "pid": os.getpid()}
    line = "CAM-SIM READY " + json.dumps(ready)
    if args.ready_file:
        tmp = args.ready_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(line + "\n")
        os.replace(tmp, args.ready_file)
    print(line, flush=True)
    try:
        done.wait()
    except KeyboardInterrupt:
        stop_all()
    stream.server_close()
    control.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
