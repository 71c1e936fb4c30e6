#!/usr/bin/env bash
# Collects real answers of ismsd (and the request bodies that produced them) as seeds for
# fuzz_json_readers. Usage: collect-json-seeds.sh ISMSD KOMPENDIUM_XML OUT_DIR
set -euo pipefail
ismsd=$1 xml=$2 out=$3
work=$(mktemp -d)
mkdir -p "$out"
ISMS_ADMIN_EMAIL=admin@example.org ISMS_ADMIN_PASSWORD=seed-password-1 \
  "$ismsd" --listen 127.0.0.1:0 --db "$work/seed.db" --catalog-xml "$xml" >"$work/out" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$work"' EXIT
until grep -q listening "$work/out"; do
  kill -0 $server 2>/dev/null || { echo "ismsd did not start" >&2; exit 1; }
  sleep 0.2
done
base=$(sed -n 's/^listening on //p' "$work/out")

count=0
answer=
# Saves the body sent and the answer got; $answer names the answer's file.
call() {
  local method=$1 path=$2 body=${3:-}
  count=$((count + 1))
  answer="$out/answer-$count.json"
  [ -z "$body" ] || printf '%s' "$body" >"$out/request-$count.json"
  curl -sS -X "$method" ${token:+-H "Authorization: Bearer $token"} -H 'Content-Type: application/json' \
    ${body:+--data "$body"} "$base$path" >"$answer"
}
# The member AName of the last answer.
last() { jq -r "$1" "$answer"; }

call POST /api/v1/auth/login '{"email":"admin@example.org","password":"seed-password-1"}'
token=$(last .accessToken)
call POST /api/v1/projects '{"name":"Saatgut","description":"Beispiel","visibility":"private"}'
project=$(last .id)
call POST "/api/v1/projects/$project/target-objects" \
  '{"parentId":0,"type":"Informationsverbund","name":"Verbund","description":"Alles"}'
scope=$(last .id)
call POST "/api/v1/projects/$project/target-objects" \
  "{\"parentId\":$scope,\"type\":\"IT-System\",\"name\":\"Server\",\"confidentiality\":\"hoch\"}"
target=$(last .id)
call GET /api/v1/catalog/2023/bausteine
baustein=$(last '.[0].id')
call GET "/api/v1/catalog/bausteine/$baustein/requirements"
requirement=$(last '.[0].id')
call PUT "/api/v1/projects/$project/target-objects/$target/bausteine/$baustein/applicability" \
  '{"status":"Benötigt"}'
call PUT "/api/v1/projects/$project/target-objects/$target/bausteine/$baustein/deviation" \
  '{"note":"Begründung"}'
assessment="/api/v1/projects/$project/target-objects/$target/requirements/$requirement"
call PUT "$assessment/assessment" \
  '{"status":"Teilweise","note":"Notiz","responsible":"Frau Muster","dueDate":"2027-01-31","version":0}'
call POST "$assessment/measures" \
  '{"title":"Patchen","description":"monatlich","responsible":"IT","dueDate":"2027-02-28","status":"In Bearbeitung"}' \
 
for path in /api/v1/auth/me /api/v1/admin/users /api/v1/catalog/versions /api/v1/projects \
  "/api/v1/projects/$project/target-objects" "/api/v1/projects/$project/applicability" \
  "/api/v1/projects/$project/assessments" "/api/v1/projects/$project/measures" \
  "/api/v1/projects/$project/measure-counts" "/api/v1/projects/$project/members" \
  "/api/v1/projects/$project/reviews" /api/v1/notifications "$assessment/assessment" "$assessment/measures" \
  "/api/v1/projects/$project/target-objects/$target/bausteine/$baustein/review/history" \
  "/api/v1/projects/999/target-objects"; do
  call GET "$path"
done
# Answers of several megabytes slow every run down without adding structure.
find "$out" -size +64k -delete
echo "$(ls "$out" | wc -l) seeds in $out"
