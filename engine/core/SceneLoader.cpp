/*
 * Turns a parsed JSON scene or template document into scene objects and collects errors together
 * with their place in the document. Build walks the "objects" array with a Builder, which creates
 * an object, attaches its components and recurses into its children; a template reference is built
 * by a nested Builder with its own ids. Callbacks queued in the context's deferred list run after
 * the objects exist, so a reference may point to an object further down. A single error makes
 * Build destroy what it made and return false. Instantiate takes the same route with a one-object
 * document, then places the root and passes it to App::Adopt.
 */
#include "engine/core/SceneLoader.h"

#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/App.h"
#include "engine/core/Asset.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Builds the objects of one document. The id table belongs to this instance, so two copies of a
// template can use the same ids without clashing.
class Builder {
public:
    Builder(LoadContext& ctx, Scene* scene) : ctx_(ctx), scene_(scene) {
        // The context keeps a callback that captures this Builder, so the Builder must stay alive
        // and in place until the deferred callbacks have run.
        ctx_.resolveObject = [this](const std::string& ref) { return Resolve(ref); };
    }

    // Looks up "id" or "id/child/path": for "door/Hinge/Pin" it finds the object with id "door",
    // then asks its transform for "Hinge/Pin". An unknown id or child gives null.
    SceneObject* Resolve(const std::string& ref) {
        size_t slash = ref.find('/');
        std::string id = ref.substr(0, slash);
        auto it = ids_.find(id);
        if (it == ids_.end()) return nullptr;
        if (slash == std::string::npos) return it->second;
        Transform* t = it->second->GetTransform().Find(ref.substr(slash + 1));
        return t ? t->GetSceneObject() : nullptr;
    }

    // Builds one object and its subtree. A bad field is reported and the work goes on, so one pass
    // can gather many errors; null comes back only when the object itself could not be made.
    SceneObject* Object(const json& j, Transform* parent, int depth = 0) {
        if (!j.is_object()) {
            ctx_.Error("expected an object");
            return nullptr;
        }
        // Children and template roots both add one to the depth, and Instance passes it on to the
        // nested Builder, so a template that contains itself stops at depth 65 instead of
        // recursing until the stack runs out.
        if (depth > 64) {
            ctx_.Error("objects nested too deeply (template instancing itself?)");
            return nullptr;
        }
        SceneObject* obj = nullptr;
        // An instance comes back with the template's values already applied. The keys handled
        // below then change or extend it.
        if (j.contains("template")) {
            obj = Instance(j, parent, depth);
            if (!obj) return nullptr;
        } else {
            std::string name = "SceneObject";
            if (j.contains("name")) {
                auto g = ctx_.Key("name");
                if (j["name"].is_string()) name = j["name"].get<std::string>();
                else ctx_.Error("expected a string");
            }
            obj = App::Current()->CreateDetached(name, parent, scene_);
            created_.push_back(obj);
        }
        // A misspelt key such as "postion" is an error and fails the load, where ignoring it would
        // silently leave a default in place. "comment" is accepted here and has no effect.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            static const char* known[] = {"name", "id", "tag", "layer", "active", "position", "rotation", "scale",
                                          "components", "children", "template", "overrides", "comment"};
            bool ok = false;
            for (const char* n : known) ok = ok || k == n;
            if (!ok) {
                auto g = ctx_.Key(k);
                ctx_.Error("unknown key of a scene object");
            }
        }
        // A plain object got its name at creation; an instance still carries the one from its
        // template.
        if (j.contains("template") && j.contains("name") && j["name"].is_string()) obj->SetName(j["name"].get<std::string>());
        // The first object with an id keeps it. An instance root is entered here under the outer
        // document's id, which lets outer references reach into the instance by child path.
        if (j.contains("id")) {
            auto g = ctx_.Key("id");
            if (!j["id"].is_string()) ctx_.Error("expected a string");
            else if (ids_.count(j["id"].get<std::string>())) ctx_.Error("duplicate id " + j["id"].get<std::string>());
            else ids_[j["id"].get<std::string>()] = obj;
        }
        if (j.contains("tag")) {
            auto g = ctx_.Key("tag");
            if (j["tag"].is_string()) obj->SetTag(j["tag"].get<std::string>());
            else ctx_.Error("expected a string");
        }
        if (j.contains("layer")) {
            auto g = ctx_.Key("layer");
            const json& l = j["layer"];
            // A layer is an integer from 0 to 31 or a name that Layers knows; 32 matches neither
            // branch and is reported.
            if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32) obj->SetLayer(l.get<int>());
            else if (l.is_string() && Layers::NameToLayer(l.get<std::string>()) >= 0) obj->SetLayer(Layers::NameToLayer(l.get<std::string>()));
            else ctx_.Error("unknown layer " + l.dump());
        }
        if (j.contains("active")) {
            auto g = ctx_.Key("active");
            if (j["active"].is_boolean()) obj->SetActive(j["active"].get<bool>());
            else ctx_.Error("expected a boolean");
        }
        Transform& t = obj->GetTransform();
        if (j.contains("position")) {
            auto g = ctx_.Key("position");
            // Read into a local first, so a value that fails to parse leaves the transform as it
            // was.
            glm::vec3 p;
            if (Codec<glm::vec3>::Read(p, j["position"], ctx_)) t.SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            auto g = ctx_.Key("rotation");
            glm::quat q;
            if (Codec<glm::quat>::Read(q, j["rotation"], ctx_)) t.SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            auto g = ctx_.Key("scale");
            glm::vec3 s;
            if (Codec<glm::vec3>::Read(s, j["scale"], ctx_)) t.SetLocalScale(s);
        }
        if (j.contains("components")) {
            auto g = ctx_.Key("components");
            const json& list = j["components"];
            if (!list.is_array()) ctx_.Error("expected an array");
            else
                for (size_t i = 0; i < list.size(); ++i) {
                    auto gi = ctx_.Index(i);
                    AddComponent(obj, list[i]);
                }
        }
        if (j.contains("children")) {
            auto g = ctx_.Key("children");
            const json& list = j["children"];
            if (!list.is_array()) ctx_.Error("expected an array");
            else
                for (size_t i = 0; i < list.size(); ++i) {
                    auto gi = ctx_.Index(i);
                    Object(list[i], &t, depth + 1);
                }
        }
        // Applied last, when the instance's components and children are in place to be found.
        if (j.contains("overrides")) {
            auto g = ctx_.Key("overrides");
            if (!j.contains("template")) ctx_.Error("overrides are only for template instances");
            else Overrides(obj, j["overrides"]);
        }
        return obj;
    }

    // Creates a component by its registered type name, fills it from the JSON and only then moves
    // ownership to the object.
    void AddComponent(SceneObject* obj, const json& c) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            ctx_.Error("a component needs a \"type\"");
            return;
        }
        std::string type = c["type"].get<std::string>();
        const TypeInfo* ti = TypeRegistry::Get().Find(type);
        if (!ti || !ti->createComponent) {
            auto g = ctx_.Key("type");
            ctx_.Error("unknown component type " + type);
            return;
        }
        auto comp = ti->createComponent();
        // Overrides later finds the component by the name in this type info.
        comp->SetTypeInfo(ti);
        // Works on a copy so that the keys handled here can be removed; Read then gets only the
        // fields meant for the type itself.
        json fields = c;
        fields.erase("type");
        if (fields.contains("enabled")) {
            auto g = ctx_.Key("enabled");
            if (fields["enabled"].is_boolean()) comp->SetEnabled(fields["enabled"].get<bool>());
            else ctx_.Error("expected a boolean");
            fields.erase("enabled");
        }
        fields.erase("comment");
        ti->Read(comp.get(), fields, ctx_);
        obj->AttachComponent(std::move(comp), false);
    }

    // Builds a template with its own context and Builder, then merges the results into this one.
    // Any inner error makes the result null, even if a root was made.
    SceneObject* Instance(const json& j, Transform* parent, int depth) {
        auto g = ctx_.Key("template");
        if (!j["template"].is_string()) {
            ctx_.Error("expected a template path");
            return nullptr;
        }
        std::string path = j["template"].get<std::string>();
        std::string error;
        auto tpl = Assets::Load<Template>(path, &error);
        if (!tpl) {
            ctx_.Error(error.empty() ? "cannot load template " + path : error);
            return nullptr;
        }
        // The template's own ids and references stay inside the instance.
        LoadContext inner;
        inner.file = path;
        Builder sub(inner, scene_);
        SceneObject* root = sub.TemplateRoot(tpl->document, parent, depth);
        // Must run while sub is alive, since the inner references resolve through its id table.
        for (auto& d : inner.deferred) d();
        // Taken over even when the instance failed, so that Build can find these objects and
        // destroy them.
        created_.insert(created_.end(), sub.created_.begin(), sub.created_.end());
        // Each nesting level appends its own place, so an error deep inside reads from the
        // innermost template outwards.
        for (auto& e : inner.errors) ctx_.errors.push_back(e + " (in an instance at " + ctx_.file + ": " + ctx_.path + ")");
        return inner.Ok() ? root : nullptr;
    }

    // Accepts either "object" or an "objects" array with exactly one entry, because an instance
    // must have a single root. "object" wins if both are present.
    SceneObject* TemplateRoot(const json& doc, Transform* parent, int depth) {
        if (doc.contains("object")) {
            auto g = ctx_.Key("object");
            return Object(doc["object"], parent, depth + 1);
        }
        if (doc.contains("objects") && doc["objects"].is_array() && doc["objects"].size() == 1) {
            auto g = ctx_.Key("objects");
            auto gi = ctx_.Index(0);
            return Object(doc["objects"][0], parent, depth + 1);
        }
        ctx_.Error("a template needs \"object\" (one root object)");
        return nullptr;
    }

    // Maps child paths to component types to fields, as in {"Gun": {"Weapon": {"damage": 5}}}; the
    // empty path means the instance root. Fields are read with the outer document's context, so
    // references in them use its ids and not the template's.
    void Overrides(SceneObject* root, const json& o) {
        if (!o.is_object()) {
            ctx_.Error("expected an object of child paths");
            return;
        }
        for (auto it = o.begin(); it != o.end(); ++it) {
            auto g = ctx_.Key(it.key().empty() ? std::string("\"\"") : it.key());
            Transform* t = it.key().empty() ? &root->GetTransform() : root->GetTransform().Find(it.key());
            if (!t) {
                ctx_.Error("no child " + it.key() + " in the template");
                continue;
            }
            if (!it.value().is_object()) {
                ctx_.Error("expected an object of component types");
                continue;
            }
            for (auto ct = it.value().begin(); ct != it.value().end(); ++ct) {
                auto gc = ctx_.Key(ct.key());
                Component* target = nullptr;
                // Only the first component of the named type is matched; a second one of the same
                // type on that object cannot be reached.
                for (auto& c : t->GetSceneObject()->Components()) {
                    const TypeInfo* ti = c->GetTypeInfo();
                    if (ti && ti->name == ct.key()) { target = c.get(); break; }
                }
                if (!target) {
                    ctx_.Error("no component " + ct.key() + " on " + t->GetSceneObject()->GetName());
                    continue;
                }
                json fields = ct.value();
                if (fields.is_object() && fields.contains("enabled") && fields["enabled"].is_boolean()) {
                    target->SetEnabled(fields["enabled"].get<bool>());
                    fields.erase("enabled");
                }
                target->GetTypeInfo()->Read(target, fields, ctx_);
            }
        }
    }

    LoadContext& ctx_;
    Scene* scene_;
    std::map<std::string, SceneObject*> ids_;
    // Includes children and the objects of merged instances, not just roots. These pointers do not
    // own anything; they serve the cleanup in Build.
    std::vector<SceneObject*> created_;
};

}  // namespace

bool SceneLoader::ReadFile(const std::string& path, json& doc, std::string& error) { return ReadJsonFile(path, doc, error); }

// On success fills roots in document order and leaves errors alone; on failure does the reverse.
// The caller still has to hand the roots to the App, as Instantiate does.
bool SceneLoader::Build(const json& doc, const std::string& file, Scene* scene, Transform* parent, std::vector<SceneObject*>& roots,
                        std::vector<std::string>& errors) {
    LoadContext ctx;
    ctx.file = file;
    Builder b(ctx, scene);
    std::vector<SceneObject*> made;
    try {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            ctx.Error("a scene needs an \"objects\" array");
        } else {
            auto g = ctx.Key("objects");
            for (size_t i = 0; i < doc["objects"].size(); ++i) {
                auto gi = ctx.Index(i);
                if (SceneObject* o = b.Object(doc["objects"][i], parent)) made.push_back(o);
            }
        }
        // Inside the try because these callbacks can also raise JSON exceptions.
        for (auto& d : ctx.deferred) d();
    } catch (const json::exception& e) {
        // A check missed by a reader must cost this document, not the game.
        ctx.Error(e.what());
    }
    if (!ctx.Ok()) {
        errors = ctx.errors;
        // Nothing was woken, so the objects go without running any hook.
        for (SceneObject* o : b.created_)
            if (!o->GetTransform().Parent() || o->GetTransform().Parent() == parent) App::Current()->Destroy(o);
        App::Current()->DestroyImmediate(nullptr);
        return false;
    }
    roots = made;
    return true;
}

// Puts the new object in the parent's scene, or in the active scene without a parent. Errors are
// logged and give null.
SceneObject* Instantiate(const std::shared_ptr<Template>& tpl, Transform* parent, std::optional<glm::vec3> position,
                         std::optional<glm::quat> rotation) {
    if (!tpl) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    json doc = json::object();
    // Naming the template by path sends it through Builder::Instance, just like an instance
    // written in a scene file.
    doc["objects"] = json::array({json::object({{"template", tpl->AssetPath()}})});
    std::vector<SceneObject*> roots;
    std::vector<std::string> errors;
    App* app = App::Current();
    Scene* scene = parent ? parent->GetSceneObject()->GetScene() : app->GetActiveScene();
    if (!SceneLoader::Build(doc, tpl->AssetPath(), scene, parent, roots, errors) || roots.empty()) {
        for (auto& e : errors) Log::Error("{0}", e);
        return nullptr;
    }
    SceneObject* root = roots.front();
    Transform& t = root->GetTransform();
    // Done before Adopt, so the object already has its pose when the App takes it over. An omitted
    // value keeps the template's own.
    if (position) t.SetPosition(*position);
    if (rotation) t.SetRotation(*rotation);
    app->Adopt(roots);
    return root;
}

SceneObject* Instantiate(const std::string& path, Transform* parent, std::optional<glm::vec3> position, std::optional<glm::quat> rotation) {
    return Instantiate(Assets::Load<Template>(path), parent, position, rotation);
}

}  // namespace engine
