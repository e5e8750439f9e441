"""Starts or stops the engine tests' local HTTP server (Python's http.server on 127.0.0.1).

start DIR STATE: serves DIR on a free port in a background process; writes "port pid" to STATE.
stop STATE: ends that process and removes STATE.
"""
import functools
import http.server
import os
import signal
import sys


def start(folder, state):
    read_fd, write_fd = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        os.close(read_fd)
        handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
        http.server.SimpleHTTPRequestHandler.log_message = lambda *args: None
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        devnull = os.open(os.devnull, os.O_RDWR)
        for fd in (0, 1, 2):
            os.dup2(devnull, fd)
        os.write(write_fd, str(server.server_address[1]).encode())
        os.close(write_fd)
        server.serve_forever()
        os._exit(0)
    os.close(write_fd)
    port = os.read(read_fd, 32).decode()
    with open(state + ".tmp", "w") as f:
        f.write(f"{port} {pid}")
    os.replace(state + ".tmp", state)


def stop(state):
    try:
        with open(state) as f:
            pid = int(f.read().split()[1])
        os.kill(pid, signal.SIGTERM)
    except (OSError, ValueError, IndexError):
        pass
    try:
        os.remove(state)
    except OSError:
        pass


if __name__ == "__main__":
    if sys.argv[1] == "start":
        start(sys.argv[2], sys.argv[3])
    else:
        stop(sys.argv[2])
