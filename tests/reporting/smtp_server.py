#!/usr/bin/python3
"""A real SMTP submission server for the feedback mail tests.

Listens on 127.0.0.1 without TLS, requires a login with one user name and password, and
appends every accepted mail as one JSON line to the output file: the envelope as received, the
raw message and what a mail reader makes of it (decoded sender, recipient, subject and body).
Prints "PORT <number>" once it accepts connections; runs until stdin closes or it is killed.

Needs Debian's python3-aiosmtpd: run it with /usr/bin/python3.
"""

import argparse
import asyncio
import email
import email.policy
import json
import logging
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def address_parts(header):
    """Display name and address of a single-address header, as a mail reader shows them."""
    try:
        address = header.addresses[0]
        return address.display_name, address.addr_spec
    except (AttributeError, IndexError, TypeError):
        return None, None


class Recorder:
    def __init__(self, out_path):
        self.out_path = out_path

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        if isinstance(raw, str):
            raw = raw.encode("utf-8", "surrogateescape")
        parsed = email.message_from_bytes(raw, policy=email.policy.default)
        body_part = parsed.get_body(preferencelist=("plain",))
        from_name, from_address = address_parts(parsed["From"])
        record = {
            "login": session.auth_data.login.decode("utf-8", "replace")
            if isinstance(session.auth_data, LoginPassword)
            else None,
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            # Latin-1 maps every byte to one character, so nothing of the raw bytes is lost.
            "raw": raw.decode("latin-1"),
            "from": str(parsed["From"]) if parsed["From"] is not None else None,
            "from_name": from_name,
            "from_address": from_address,
            "to": str(parsed["To"]) if parsed["To"] is not None else None,
            "subject": str(parsed["Subject"]) if parsed["Subject"] is not None else None,
            "mime_version": parsed["MIME-Version"],
            "content_type": parsed.get_content_type(),
            "charset": parsed.get_content_charset(),
            "body": body_part.get_content() if body_part is not None else None,
        }
        with open(self.out_path, "a", encoding="utf-8") as out:
            out.write(json.dumps(record) + "\n")
        return "250 OK"


def make_authenticator(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (
            isinstance(auth_data, LoginPassword)
            and auth_data.login == user.encode("utf-8")
            and auth_data.password == password.encode("utf-8")
        )
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    return authenticate


async def serve(args):
    loop = asyncio.get_running_loop()
    recorder = Recorder(args.out)
    authenticator = make_authenticator(args.user, args.password)

    def factory():
        return SMTP(
            recorder,
            hostname="kivo-test-smtp",
            authenticator=authenticator,
            auth_required=True,
            auth_require_tls=False,
        )

    server = await loop.create_server(factory, host="127.0.0.1", port=args.port)
    port = server.sockets[0].getsockname()[1]
    print(f"PORT {port}", flush=True)

    # The test owns this process: when its end of stdin goes away, so do we.
    stdin_closed = loop.create_future()

    def on_stdin():
        if not sys.stdin.buffer.read1(4096):
            if not stdin_closed.done():
                stdin_closed.set_result(None)

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    try:
        await stdin_closed
    finally:
        server.close()
        await server.wait_closed()


def main():
    # A plain-text login is the point of this server; its warnings about that are noise here.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="file the received mails are appended to")
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    main()
