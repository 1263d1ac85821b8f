#!/usr/bin/env python3
"""A TCP proxy on 127.0.0.1 that holds every piece of data for a fixed time
in each direction, for the transfer benchmarks: this kernel has no netem,
so a slow link's round trip is made here. Not a benchmark itself.

  delay_proxy.py TARGET_PORT DELAY_MS PORT_FILE

Listens on a free port and writes its number to PORT_FILE once it accepts
connections. At most WINDOW bytes wait per direction and connection, as a
link's window would allow.
"""
import asyncio
import os
import sys
import time

WINDOW = 4 << 20
READ = 64 << 10

target_port = int(sys.argv[1])
delay = int(sys.argv[2]) / 1000
port_file = sys.argv[3]


async def pipe(reader, writer):
    queue = asyncio.Queue(maxsize=max(1, WINDOW // READ))

    async def send():
        while True:
            due, data = await queue.get()
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                break
            writer.write(data)
            await writer.drain()
        if writer.can_write_eof():
            writer.write_eof()

    sender = asyncio.ensure_future(send())
    try:
        while True:
            data = await reader.read(READ)
            await queue.put((time.monotonic() + delay, data))
            if not data:
                break
        await sender
    except (ConnectionError, OSError):
        sender.cancel()


async def handle(client_reader, client_writer):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
    except OSError:
        client_writer.close()
        return
    try:
        await asyncio.gather(pipe(client_reader, server_writer), pipe(server_reader, client_writer))
    except (ConnectionError, OSError):
        pass
    finally:
        for w in (client_writer, server_writer):
            w.close()


async def main():
    server = await asyncio.start_server(handle, "127.0.0.1", 0)
    temp = port_file + ".tmp"
    with open(temp, "w") as f:
        f.write(f"{server.sockets[0].getsockname()[1]}\n")
    os.rename(temp, port_file)
    async with server:
        await server.serve_forever()


asyncio.run(main())
