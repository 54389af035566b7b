#!/usr/bin/python3
"""A real SMTP server for the mail tests, on 127.0.0.1.

Modes: "starttls" (STARTTLS required before AUTH and mail, login required), "implicit" (TLS from the first byte,
as on port 465), "plain" (no TLS offered at all, but a
login would be accepted, so that a client that sends its password in the clear is caught).

Every event is written to the log as one JSON line: connections, logins (with the user name and whether the
password matched) and received messages, parsed by Python's own email package (decoded subject, display names,
body text, attachment names and bytes). Addresses listed in the reject file (read at every RCPT) are refused
with 550. The port is printed as "PORT <n>" once the server listens; the server runs until stdin closes.

--make-certs DIR writes a test CA and server certificates into DIR and exits:
  ca.pem                     the CA the client is told to trust
  good.pem / good.key        signed by that CA for IP 127.0.0.1 and localhost
  wronghost.pem / .key       signed by that CA for another host name only
  rogue.pem / rogue.key      for 127.0.0.1, signed by a CA the client does not know
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import subprocess
import sys
import threading
import warnings
import logging

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(folder, name):
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + name,
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            cwd=folder)


def make_server(folder, name, ca, san):
    with open(os.path.join(folder, name + ".ext"), "w") as ext:
        ext.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n" % san)
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name, cwd=folder)
    openssl("x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial",
            "-out", name + ".pem", "-days", "2", "-extfile", name + ".ext", cwd=folder)


def make_certs(folder):
    os.makedirs(folder, exist_ok=True)
    make_ca(folder, "ca")
    make_ca(folder, "rogueca")
    make_server(folder, "good", "ca", "IP:127.0.0.1,DNS:localhost")
    make_server(folder, "wronghost", "ca", "DNS:mail.other.example")
    make_server(folder, "rogue", "rogueca", "IP:127.0.0.1,DNS:localhost")


class Log:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8")

    def write(self, **event):
        self.file.write(json.dumps(event, ensure_ascii=False) + "\n")
        self.file.flush()


class Handler:
    def __init__(self, log, reject_file):
        self.log = log
        self.reject_file = reject_file

    def rejected(self):
        if not self.reject_file or not os.path.exists(self.reject_file):
            return set()
        with open(self.reject_file, encoding="utf-8") as f:
            return {line.strip() for line in f if line.strip()}

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.rejected():
            return "550 5.1.1 mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = message.get_body(preferencelist=("plain",))
        attachments = [
            {"name": part.get_filename(), "data": base64.b64encode(part.get_payload(decode=True)).decode()}
            for part in message.iter_attachments()
        ]
        self.log.write(event="message", conn=server.conn_id, mail_from=envelope.mail_from,
                       rcpt=envelope.rcpt_tos, subject=str(message["subject"]),
                       from_name=message["from"].addresses[0].display_name,
                       from_address=message["from"].addresses[0].addr_spec,
                       to_name=message["to"].addresses[0].display_name,
                       to_address=message["to"].addresses[0].addr_spec,
                       date=str(message["date"] or ""), message_id=str(message["message-id"] or ""),
                       body=body.get_content() if body is not None else None, attachments=attachments)
        return "250 Message accepted"


class CountingSMTP(SMTP):
    connections = 0

    def __init__(self, log, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.log = log

    def connection_made(self, transport):
        if not getattr(self, "conn_id", None):
            CountingSMTP.connections += 1
            self.conn_id = CountingSMTP.connections
            self.log.write(event="connect", conn=self.conn_id)
        super().connection_made(transport)


def main():
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    parser = argparse.ArgumentParser()
    parser.add_argument("--make-certs")
    parser.add_argument("--mode", default="starttls", choices=["starttls", "implicit", "plain"])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--log")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--reject-file")
    parser.add_argument("--user", default="sender")
    parser.add_argument("--password", default="secret")
    args = parser.parse_args()
    if args.make_certs:
        make_certs(args.make_certs)
        return

    log = Log(args.log)
    handler = Handler(log, args.reject_file)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user \
            and auth_data.password.decode() == args.password
        log.write(event="auth", conn=server.conn_id, mechanism=mechanism,
                  user=auth_data.login.decode() if isinstance(auth_data, LoginPassword) else None, ok=ok,
                  tls=session.ssl is not None or server.transport.get_extra_info("ssl_object") is not None)
        # handled=False: aiosmtpd then answers a refused login with 535 itself instead of leaving the client waiting.
        return AuthResult(success=ok, handled=False)

    kwargs = dict(authenticator=authenticator, auth_required=True, hostname="yw-test")
    if args.mode == "starttls":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        kwargs.update(tls_context=context, require_starttls=True, auth_require_tls=True)
    elif args.mode == "implicit":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        kwargs.update(auth_require_tls=False)
    else:
        kwargs.update(auth_require_tls=False)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    try:
        server = loop.run_until_complete(
            loop.create_server(lambda: CountingSMTP(log, handler, loop=loop, **kwargs), "127.0.0.1", args.port,
                               ssl=context if args.mode == "implicit" else None))
    except OSError as error:
        print("NOPORT %s" % error, flush=True)
        return
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)

    def wait_for_eof():
        sys.stdin.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=wait_for_eof, daemon=True).start()
    loop.run_forever()


if __name__ == "__main__":
    main()
