#version 120
// Morphs one shape into another: the vertex's position and normal are blended between the "from" shape
// and the "to" shape by `factor`, and the blended surface is lit by one point light.
// Inputs (fixed vertex arrays): FromPos = vertex position, ToPos = texture coordinates of unit 0,
// FromColor = colour, FromNormal = normal, ToNormal = texture coordinates of unit 1.
// Outputs: WarpPos = position, WarpColor = front colour, WarpNormal = texture coordinates of unit 0.

uniform float factor;
uniform mat4 ModelViewProj;
uniform mat4 ModelViewIT;
uniform mat4 ModelView; // declared for the program's users; not used
uniform vec4 LightVec;
uniform vec3 eyeVec;

// Diffuse and specular lighting terms: (1, max(n.l, 0), n.h^m when both dot products are positive, 1).
vec4 LightingTerms(float nDotL, float nDotH, float m)
{
    float specular = (nDotL > 0.0 && nDotH > 0.0) ? pow(nDotH, m) : 0.0;
    return vec4(1.0, max(nDotL, 0.0), specular, 1.0);
}

void main()
{
    vec4 fromPos = gl_Vertex;
    vec4 toPos = gl_MultiTexCoord0;
    vec4 fromColor = gl_Color;
    vec4 fromNormal = normalize(vec4(gl_Normal, 1.0));
    vec4 toNormal = normalize(gl_MultiTexCoord1);

    vec4 position = fromPos;
    position.xyz = toPos.xyz * factor + fromPos.xyz * (1.0 - factor);
    gl_Position = ModelViewProj * position;

    vec4 normal = fromNormal;
    normal.xyz = -(toNormal.xyz * factor + fromNormal.xyz * (1.0 - factor));
    gl_TexCoord[0] = vec4((ModelViewIT * normal).xyz, 1.0);

    vec3 diffuse = vec3(0.92, 0.88, 0.77);
    vec3 specular = vec3(1.0, 1.0, 1.0);
    vec4 lightVector = LightVec + vec4(eyeVec, 1.0);
    vec4 p = ModelViewProj * position;
    vec3 lightPosition = (ModelViewProj * lightVector).xyz;
    vec3 l = normalize(lightPosition - p.xyz);
    vec3 h = normalize(l + eyeVec);
    vec3 n = normalize((ModelViewIT * normal).xyz);
    vec4 terms = LightingTerms(dot(n, l), dot(n, h), 1.05);
    vec4 colour;
    colour.rgb = 0.1 * diffuse + 0.6 * terms.y * diffuse + 0.3 * terms.z * specular;
    colour.a = fromColor.a;
    gl_FrontColor = colour;
    gl_BackColor = colour;
}
