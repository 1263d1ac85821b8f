# nginx serving a folder on a free port of 127.0.0.1, for the scripts that
# run ludorin-tool against an HTTP server. Source it; not a test itself.
#
#   start_nginx ROOT WORKDIR [CERT KEY]
#                              sets NGINX_PORT, NGINX_PID and NGINX_LOG;
#                              with a certificate and key it speaks TLS
#   stop_nginx
#
# NGINX_SERVER_INCLUDE, when set, names a file included into the server
# block (the cache rules of docs/nginx-ludorin.conf). NGINX_HTTP2, when
# set, offers HTTP/2 on the TLS port.
#
# Each access log line: request, status, body bytes sent, Range header.

NGINX_PID=
NGINX_PORT=
NGINX_LOG=

start_nginx() {
  local root=$1 work=$2 candidate attempt give_up tls= ssl= include=
  [[ -z ${NGINX_SERVER_INCLUDE:-} ]] || include="include $NGINX_SERVER_INCLUDE;"
  if (($# >= 4)); then
    ssl=" ssl${NGINX_HTTP2:+ http2}"
    tls="ssl_certificate $3; ssl_certificate_key $4;"
  fi
  NGINX_LOG=$work/nginx-access.log
  # nginx cannot say which port it got, so it tries ports below the range
  # the system hands out for port 0 (where other tests' servers and all
  # outgoing connections live), and another one while the port is taken.
  for attempt in $(seq 1 20); do
    candidate=$((20000 + RANDOM % 12000))
    cat > "$work/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 64; }
http {
  log_format ludorin '\$request \$status \$body_bytes_sent "\$http_range"';
  access_log $NGINX_LOG ludorin;
  client_body_temp_path $work/nginx-body;
  proxy_temp_path $work/nginx-proxy;
  fastcgi_temp_path $work/nginx-fastcgi;
  uwsgi_temp_path $work/nginx-uwsgi;
  scgi_temp_path $work/nginx-scgi;
  sendfile on;
  server {
    listen 127.0.0.1:$candidate$ssl;
    $tls
    root $root;
    $include
  }
}
CONF
    rm -f "$work/nginx.pid"
    /usr/sbin/nginx -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
    NGINX_PID=$!
    # The pid file appears once nginx listens; a port that is taken ends it
    # instead. (A connection would not tell: it may reach whoever holds the
    # port.)
    give_up=$((SECONDS + 120))
    while kill -0 "$NGINX_PID" 2>/dev/null && ((SECONDS < give_up)); do
      if [[ $(cat "$work/nginx.pid" 2>/dev/null) == "$NGINX_PID" ]]; then NGINX_PORT=$candidate; return 0; fi
      sleep 0.05
    done
    kill "$NGINX_PID" 2>/dev/null || true
    wait "$NGINX_PID" 2>/dev/null || true
    NGINX_PID=
  done
  cat "$work/nginx-error.log" >&2 || true
  return 1
}

stop_nginx() {
  if [[ -n $NGINX_PID ]]; then
    kill "$NGINX_PID" 2>/dev/null || true
    wait "$NGINX_PID" 2>/dev/null || true
    NGINX_PID=
  fi
}
